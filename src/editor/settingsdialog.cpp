/*
 * Builds the form for a test's title and settings and reads it back when asked. The constructor
 * fills the controls and keeps the given settings in start_; settings() begins from that copy, so
 * whatever has no control here comes back unchanged. The dialog writes to nothing outside itself:
 * title() and settings() hand over what the controls hold at that moment.
 */
#include "editor/settingsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

SettingsDialog::SettingsDialog(const QString& title, const TestSettings& settings, QWidget* parent)
    : QDialog(parent), start_(settings)
{
    setWindowTitle(QStringLiteral("Настройки теста"));
    title_ = new QLineEdit(title, this);
    title_->setAccessibleName(QStringLiteral("Название теста"));
    shuffleQuestions_ = new QCheckBox(QStringLiteral("Перемешивать &вопросы"), this);
    shuffleQuestions_->setChecked(settings.shuffleQuestions);
    shuffleOptions_ = new QCheckBox(QStringLiteral("Перемешивать в&арианты ответов"), this);
    shuffleOptions_->setChecked(settings.shuffleOptions);
    // Whole minutes: a limit in the file with seconds keeps them unless changed.
    minutes_ = Spin(0, 24 * 60, (settings.timeLimitSeconds + 59) / 60,
                    QStringLiteral("Ограничение времени в минутах, 0 — без ограничения"));
    five_ = Spin(0, 100, settings.thresholds.five, QStringLiteral("Оценка 5 от, %"));
    four_ = Spin(0, 100, settings.thresholds.four, QStringLiteral("Оценка 4 от, %"));
    three_ = Spin(0, 100, settings.thresholds.three, QStringLiteral("Оценка 3 от, %"));
    endView_ = new QComboBox(this);
    endView_->setAccessibleName(QStringLiteral("Что ученик видит в конце"));
    // Each line carries its EndView value as data, and that is what settings() reads, so the lines
    // can be reordered or reworded freely.
    endView_->addItem(QStringLiteral("ничего"), int(EndView::Nothing));
    endView_->addItem(QStringLiteral("процент и оценку"), int(EndView::ScoreAndGrade));
    endView_->addItem(QStringLiteral("процент, оценку и ответы"), int(EndView::Answers));
    endView_->setCurrentIndex(endView_->findData(int(settings.endView)));

    auto* form = new QFormLayout;
    // The buddy makes the letter after "&" in the label move the focus to the field. The check
    // boxes have such letters in their own text and are added without a label.
    const auto row = [this, form](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    row(QStringLiteral("&Название:"), title_);
    form->addRow(shuffleQuestions_);
    form->addRow(shuffleOptions_);
    row(QStringLiteral("&Время, мин (0 — без ограничения):"), minutes_);
    row(QStringLiteral("Оценка «&5» от, %:"), five_);
    row(QStringLiteral("Оценка «&4» от, %:"), four_);
    row(QStringLiteral("Оценка «&3» от, %:"), three_);
    row(QStringLiteral("В &конце ученик видит:"), endView_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QSpinBox* SettingsDialog::Spin(int from, int to, int value, const QString& name)
{
    auto* spin = new QSpinBox(this);
    // The range is set before the value: a new spin box ends at 99 and would cut a value of 100
    // down to that.
    spin->setRange(from, to);
    spin->setValue(value);
    spin->setAccessibleName(name);
    return spin;
}

QString SettingsDialog::title() const { return title_->text().trimmed(); }

TestSettings SettingsDialog::settings() const
{
    TestSettings settings = start_;
    settings.shuffleQuestions = shuffleQuestions_->isChecked();
    settings.shuffleOptions = shuffleOptions_->isChecked();
    // The limit is shown rounded up, so one of a few seconds does not look like 0, which means no
    // limit. A limit of 90 seconds shows as (90 + 59) / 60 = 2 minutes: left at 2 it stays 90
    // seconds, set to 3 it becomes 180.
    if (minutes_->value() != (start_.timeLimitSeconds + 59) / 60)
        settings.timeLimitSeconds = minutes_->value() * 60;
    settings.thresholds = {five_->value(), four_->value(), three_->value()};
    settings.endView = EndView(endView_->currentData().toInt());
    return settings;
}

/*
 * Gathers the name, age and date of a pupil into one TestPupil before a run. The constructor
 * builds the form, fixes the date and routes the two buttons. Begin converts the typed age and
 * accepts the dialog only if that succeeds, so pupil() is complete only after acceptance; until
 * then the name is empty.
 */
#include "testrun/teststartwindow.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/errors.h"
#include "core/convert/conversions.h"
#include "core/convert/formatsettings.h"
#include "vcl/accessibility.h"

QString TodayText()
{
    const QDate today = QDate::currentDate();
    return DateToStr(EncodeDate(today.year(), today.month(), today.day()),
                     FormatSettings::FromSystem());
}

TestStartWindow::TestStartWindow(const QString& testTitle, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(testTitle);
    // The problem with the age is spoken.
    InstallAccessibleRoles();
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(testTitle, this);
    title->setWordWrap(true);
    layout->addWidget(title);
    auto* form = new QFormLayout;
    name_ = new QLineEdit(this);
    age_ = new QLineEdit(this);
    name_->setMaxLength(100);
    age_->setMaxLength(10);
    name_->setAccessibleName(QStringLiteral("Имя"));
    age_->setAccessibleName(QStringLiteral("Возраст"));
    form->addRow(QStringLiteral("&Имя:"), name_);
    form->addRow(QStringLiteral("&Возраст:"), age_);
    // Read once here, so a dialog left open past midnight still records the day it shows.
    pupil_.date = TodayText();
    form->addRow(QStringLiteral("Дата:"), new QLabel(pupil_.date, this));
    layout->addLayout(form);
    problem_ = new QLabel(this);
    problem_->setWordWrap(true);
    // A label takes no keyboard focus by default; this lets the pupil tab back to the message and
    // hear it again.
    problem_->setFocusPolicy(Qt::TabFocus);
    problem_->hide();
    layout->addWidget(problem_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* begin =
        buttons->addButton(QStringLiteral("Начать тест"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    begin->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TestStartWindow::Begin);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TestStartWindow::Begin()
{
    try {
        // A throw comes before the assignment, so a bad age leaves pupil_ as it was and the dialog
        // open for another try. Only the age is checked: an empty name is accepted.
        pupil_.age = StrToAge(age_->text().toStdString());
    } catch (const EConvertError& error) {
        problem_->setText(QString::fromUtf8(error.what()));
        problem_->setAccessibleName(problem_->text());
        problem_->show();
        age_->setFocus();
        // After the focus, which a screen reader would speak over it.
        Announce(this, problem_->text());
        return;
    }
    pupil_.name = name_->text();
    accept();
}

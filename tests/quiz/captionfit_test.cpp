// Every caption and every answer is shown whole, in the fonts installed here.
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "fixture.h"
#include "vcl/label.h"

namespace {
QString CaptionOf(QWidget* control)
{
    if (auto* label = qobject_cast<TLabel*>(control))
        return label->showAccelChar() ? StripAccelChars(label->text()) : label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return StripAccelChars(button->text());
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return StripAccelChars(group->title());
    return {};
}

// Where the control draws its caption.
QRect CaptionRoom(QWidget* control)
{
    QStyleOptionButton option;
    option.initFrom(control);
    option.text = CaptionOf(control);
    QStyle* style = control->style();
    if (qobject_cast<QRadioButton*>(control))
        return style->subElementRect(QStyle::SE_RadioButtonContents, &option, control);
    if (qobject_cast<QCheckBox*>(control))
        return style->subElementRect(QStyle::SE_CheckBoxContents, &option, control);
    if (qobject_cast<QPushButton*>(control))
        return style->subElementRect(QStyle::SE_PushButtonContents, &option, control);
    if (qobject_cast<QGroupBox*>(control))
        return control->rect().adjusted(8, 0, -8, 0); // the frame's caption gap
    return control->contentsRect();
}

bool IsLabelOrImage(QWidget* widget)
{
    return qobject_cast<TLabel*>(widget) != nullptr || qobject_cast<TImage*>(widget) != nullptr;
}

// A label's text under a button, box or frame is cut off as surely as by
// its own edge.
QWidget* ControlOver(TLabel* label)
{
    for (QWidget* sibling :
         label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (sibling->isVisible() && !IsLabelOrImage(sibling) &&
            sibling->geometry().intersects(label->geometry()))
            return sibling;
    }
    return nullptr;
}

// Every shown caption of the window fits its control, and every control
// lies inside the window.
void CheckCaptionsFit(QWidget* window, const QString& when = {})
{
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QString caption = CaptionOf(control);
        if (!control->isVisible() || caption.isEmpty())
            continue;
        const QString what =
            when + " " + window->objectName() + "." + control->objectName() + " «" + caption + "»";
        const int needed = control->fontMetrics().horizontalAdvance(caption);
        const int room = CaptionRoom(control).width();
        QVERIFY2(needed <= room,
                 qPrintable(what + QString(": %1 pixels in %2").arg(needed).arg(room)));
        QVERIFY2(window->rect().contains(control->geometry()),
                 qPrintable(what + ": outside the window"));
        if (auto* label = qobject_cast<TLabel*>(control)) {
            QWidget* over = ControlOver(label);
            QVERIFY2(over == nullptr,
                     qPrintable(what + ": under " + (over ? over->objectName() : "")));
        }
    }
}
} // namespace

class CaptionFitTest : public QObject {
    Q_OBJECT
    ProgramFixture program;

private slots:
    void init() { program.Start(); }

    void welcomeAndSelectionWindows()
    {
        CheckCaptionsFit(Form1);
        Form2->Show();
        Form2->Label5->show();
        CheckCaptionsFit(Form2);
    }

    // Every question of every test, text answers and pictures alike, and the
    // score at the end.
    void everyQuestionOfEveryTest()
    {
        for (int code : {11, 12, 13, 21, 22, 23, 31, 32, 33}) {
            ChooseTest(code);
            QTest::mouseClick(Form3->Button2, Qt::LeftButton);
            for (int k = 1; k <= activetest.count; ++k) {
                CheckCaptionsFit(Form3, QString("test %1, question %2:").arg(code).arg(k));
                QTest::mouseClick(Form3->Button1, Qt::LeftButton);
            }
            CheckCaptionsFit(Form3, QString("test %1, score:").arg(code));
        }
        QVERIFY(program.errors.isEmpty());
    }
};

QTEST_MAIN(CaptionFitTest)
#include "captionfit_test.moc"

/*
 * Turns the selection window's fields into the shared person and activetest, then hands over to
 * Form3, which reads both. The start button converts the typed data first, then checks the ticked
 * boxes, and only then loads a test and shows the run window. A refused choice shows Label5 and
 * stops there, with the person's new data already stored.
 */
#include "Unit2.h"

#include <QDate>

#include "Unit1.h"
#include "Unit3.h"
#include "vcl/application.h"
#include "core/bank/questionbank.h"
#include "core/convert/conversions.h"

objekt person;
test activetest;
TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : TForm(parent)
{
    setupUi(this);
    ApplyLayout();
    OnShow = [this] { FormShow(); };
    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
}

// Hides a warning left from the last time the window was open.
void TForm2::FormShow() { Label5->hide(); }

void TForm2::Button1Click()
{
    person.name = Edit1->text().toStdString();
    person.age = StrToAge(Edit2->text().toStdString());
    const FormatSettings& settings = Application->Settings();
    person.date = StrToDate(MaskEdit1->Text().toStdString(),
                            DateOrderFromFormat(settings.shortDateFormat.toStdString()),
                            settings.dateSeparator.unicode(), QDate::currentDate().year());
    // Must come before the Chosen calls: they return the first ticked box, so boxes 1 and 3
    // together would pass as subject 1.
    if (TwoTickedInOneGroup()) {
        Label5->show();
        return;
    }
    // A missing level gets the same warning as a missing subject.
    const int subject = ChosenSubject();
    const int level = ChosenLevel();
    if (subject == 0 || level == 0) {
        Label5->show();
        return;
    }
    // Cleared only now, so a rejected choice leaves the loaded test whole.
    ClearQuestions(activetest);
    // The test code has the subject as its tens and the level as its units: subject 2 with level 3
    // loads test 23.
    LoadTest(activetest, subject * 10 + level);
    // A run in progress belongs to the old test: start the window afresh.
    if (Form3->isVisible())
        Form3->FormShow();
    Form3->Show();
}

void TForm2::Button2Click()
{
    Close();
    Form1->Close();
}

bool TForm2::TwoTickedInOneGroup() const
{
    const auto both = [](const TCheckBox* a, const TCheckBox* b) {
        return a->isChecked() && b->isChecked();
    };
    return both(CheckBox1, CheckBox2) || both(CheckBox2, CheckBox3) || both(CheckBox1, CheckBox3) ||
           both(CheckBox4, CheckBox5) || both(CheckBox4, CheckBox6) || both(CheckBox5, CheckBox6);
}

int TForm2::ChosenSubject() const
{
    if (CheckBox1->isChecked())
        return 1;
    if (CheckBox2->isChecked())
        return 2;
    return CheckBox3->isChecked() ? 3 : 0;
}

int TForm2::ChosenLevel() const
{
    if (CheckBox4->isChecked())
        return 1;
    if (CheckBox5->isChecked())
        return 2;
    return CheckBox6->isChecked() ? 3 : 0;
}

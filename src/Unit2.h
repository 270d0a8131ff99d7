#pragma once
// The test-taker and the chosen test, and the test selection window.
#include "vcl/form.h"
#include "core/records.h"
#include "ui_Unit2.h"

extern objekt person;
extern test activetest;

class TForm2 : public TForm, public Ui::TForm2 {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    void FormShow();
    void Button1Click(); // "начать тестирование"
    void Button2Click(); // "выход"

private:
    // 0 when no box of the group is ticked.
    int ChosenSubject() const;
    int ChosenLevel() const;
    bool TwoTickedInOneGroup() const;
};

extern TForm2* Form2;

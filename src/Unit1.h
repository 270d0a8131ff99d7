#pragma once
// The welcome window, the program's main window.
#include "vcl/form.h"
#include "ui_Unit1.h"

class TForm1 : public TForm, public Ui::TForm1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    void Button1Click(); // "начали"
    void Button2Click(); // "выход"
};

extern TForm1* Form1;

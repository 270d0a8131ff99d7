/*
 * Connects the welcome window's two buttons: one shows Form2, which must exist by then, the other
 * closes this window.
 */
#include "Unit1.h"

#include "Unit2.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : TForm(parent)
{
    setupUi(this);
    ApplyLayout();
    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
}

void TForm1::Button1Click() { Form2->Show(); }

void TForm1::Button2Click() { Close(); }

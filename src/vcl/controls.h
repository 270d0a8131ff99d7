#pragma once
// Push button, check box, radio button, framed caption and edit box. They are
// Qt's own widgets, so they speak to screen readers as Qt's widgets do.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

// A caption wider than its control widens the control to the right, as far
// as the window reaches, so no font cuts a caption short.
void WidenToCaption(QAbstractButton* control);

class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent = nullptr);
    // Hides QPushButton::setText: see WidenToCaption.
    void setText(const QString& text);
    // Runs through the application object, which reports its errors.
    std::function<void()> OnClick;
};

class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
    // Hides QCheckBox::setText: see WidenToCaption.
    void setText(const QString& text);
};

// Radio buttons with the same parent untick each other, shown or hidden.
// Tab enters them at one button, as Qt does; a hidden button hands that
// place on to a shown one, so its tick (kept) never hides the others.
class TRadioButton : public QRadioButton {
    Q_OBJECT
    Q_PROPERTY(bool rightToLeftReading READ rightToLeftReading WRITE setRightToLeftReading)
public:
    using QRadioButton::QRadioButton;
    // Hides QRadioButton::setText: see WidenToCaption.
    void setText(const QString& text);
    // Right-to-left reading order takes effect only when the whole program
    // runs right-to-left; elsewhere the button looks like any other.
    bool rightToLeftReading() const { return rightToLeftReading_; }
    void setRightToLeftReading(bool rightToLeft);

protected:
    bool event(QEvent* event) override;

private:
    void PassTabStop();

    bool rightToLeftReading_ = false;
};

// A radio group with no items: only a frame with its caption set into the
// top edge, so controls laid over it sit inside the frame.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One line of text; line breaks and other control characters never enter it.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);
};

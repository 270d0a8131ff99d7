#pragma once
// The date box: an edit box with the mask "!99/99/00;1;_". The editing rules
// live in DateMaskRules; this widget feeds them keys, mouse positions and
// pastes, shows their text, and checks the year when the focus leaves.
#include <QLineEdit>

#include "core/convert/datemask.h"

class TMaskEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString editMask READ editMask WRITE setEditMask)
public:
    explicit TMaskEdit(QWidget* parent = nullptr);

    static QString DateMask() { return QStringLiteral("!99/99/00;1;_"); }
    QString editMask() const { return DateMask(); }
    // Only the date mask is supported; anything else is a programming error.
    void setEditMask(const QString& mask);

    // The text as the program reads it: blanks for unfilled positions.
    QString Text() const;
    // Sets the text as the program does (not a change by the user); hides
    // QLineEdit::setText so the layout's initial text goes through the mask.
    void setText(const QString& text);

    bool Modified() const { return rules_.modified(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool HandleEditKey(QKeyEvent* event);
    bool HandleMoveKey(QKeyEvent* event);
    void Paste();
    void Refuse();
    // The year check on leaving: true when the focus may go. Otherwise beeps
    // and reports the error, and the focus stays.
    bool CheckLeave();
    void ShowRules();
    // Tells a screen reader the date format the box is read with.
    void DescribeFormat();
    void TakeCursorFromWidget();
    bool IsFocusTaker(QObject* target) const;
    // A press has moved the focus of the inactive window away from the box:
    // true when the year lets it go, otherwise the refusal is under way.
    bool LeaveWithoutFocusEvent();
    bool EntersFromAnotherControl(Qt::FocusReason reason) const;
    static bool IsWindowSwitch(Qt::FocusReason reason);

    DateMaskRules rules_;
    // The focus is being taken back after a refused leave.
    bool refusingLeave_ = false;
};

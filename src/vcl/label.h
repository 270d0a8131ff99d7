#pragma once
// A one-line label that sizes itself to its text and fills its rectangle with
// the window colour. In its text "&" marks the accelerator and "&&" shows "&",
// unless ShowAccelChar is off (then the text shows as it stands).
#include <QLabel>

class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool showAccelChar READ showAccelChar WRITE setShowAccelChar)
public:
    explicit TLabel(QWidget* parent = nullptr);

    // Hides QLabel::setText so every change of text resizes the label.
    void setText(const QString& text);

    bool showAccelChar() const { return showAccelChar_; }
    void setShowAccelChar(bool show);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Sizes the label to its text. Where the text would run past the window
    // or under a control to its right (a face wider than the layout's, when
    // no Arial-metric one is installed), the font is narrowed until it fits;
    // in an Arial-metric face the text is not measured for that.
    void AdjustBounds();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int TextFlags() const;
    int Room() const;
    void FitFontToRoom();

    bool showAccelChar_ = true;
};

// The text a caption shows once its accelerator marks are taken out.
QString StripAccelChars(const QString& caption);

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int TextFlags() const;
    void AdjustBounds();

    bool showAccelChar_ = true;
};

// The text a caption shows once its accelerator marks are taken out.
QString StripAccelChars(const QString& caption);

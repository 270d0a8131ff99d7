#pragma once
// A one-line label that sizes itself to its text and fills its rectangle with
// the window colour. In its text "&" marks the accelerator and "&&" shows "&",
// unless ShowAccelChar is off (then the text shows as it stands).
#include <QLabel>

class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool showAccelChar READ showAccelChar WRITE setShowAccelChar)
    Q_PROPERTY(QString accessibleNameFormat READ accessibleNameFormat WRITE setAccessibleNameFormat)
    Q_PROPERTY(bool announceOnShow READ announceOnShow WRITE setAnnounceOnShow)
public:
    explicit TLabel(QWidget* parent = nullptr);

    // Hides QLabel::setText so every change of text resizes the label.
    void setText(const QString& text);

    bool showAccelChar() const { return showAccelChar_; }
    void setShowAccelChar(bool show);

    // A screen reader's name for the label: "%1" stands for the text shown
    // (a bare number is named by what it counts). Empty: the text alone.
    QString accessibleNameFormat() const { return accessibleNameFormat_; }
    void setAccessibleNameFormat(const QString& format);

    // A screen reader speaks the label each time it is shown (a warning, a
    // result), with the text it has once the showing handler is done.
    bool announceOnShow() const { return announceOnShow_; }
    void setAnnounceOnShow(bool announce) { announceOnShow_ = announce; }
    void setVisible(bool visible) override;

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
    void ScheduleAnnouncement();

    bool showAccelChar_ = true;
    QString accessibleNameFormat_;
    bool announceOnShow_ = false;
    bool announcementDue_ = false;
};

// The text a caption shows once its accelerator marks are taken out.
QString StripAccelChars(const QString& caption);

#pragma once
// The base of the program's windows. Windows are created once, shown and
// hidden, never re-created.
#include <QWidget>
#include <functional>
#include <vector>

class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);

    // Runs as the window goes from hidden to visible, before it is drawn.
    std::function<void()> OnShow;

    // Makes the window visible and brings it to the front; OnShow runs only
    // when it was hidden. An error raised by OnShow reaches the caller.
    void Show();
    // Closing the main window ends the program; any other window is hidden,
    // and the topmost other visible window takes over activation.
    void Close();

    bool IsMainForm() const;

protected:
    // Applies the outer window rectangle of the layout ("outerGeometry") and
    // puts the windowed controls above labels and images. Pixel font sizes
    // ("fontPixelSize") and text colours ("fontColor") apply as the layout
    // sets them, so no control measures its text in a font it will not keep.
    void ApplyLayout();

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static void ApplyFontProperties(QWidget* widget);
    static bool UseInstalledFamily(QWidget* widget);
    void RaiseWindowedControls();
    void FollowMainFormState();

    std::vector<TForm*> minimisedWithMain_;
};

// Title bar and borders of the window frame the layout was measured with.
inline constexpr int kFrameWidth = 8;
inline constexpr int kFrameHeight = 27;

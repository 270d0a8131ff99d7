#pragma once
// What a screen reader learns beyond what Qt tells of its own widgets: roles
// Qt cannot guess, groups that exist for assistive technology alone, and
// changes spoken though no focus moves. Nothing of it shows on screen.
#include <QObject>
#include <QString>
#include <QWidget>
#include <vector>

class TRadioButton;

// A window is a window (not a plain area), an image control a graphic, and
// radio buttons sit in their accessible group; installed by the application
// object.
void InstallAccessibleRoles();

// Radio buttons of one window gathered under a name for assistive technology
// only: it draws nothing and takes no room, and the buttons keep the window
// as their parent (their ticks depend on it). A screen reader finds the
// buttons inside the group and says its name as the focus enters it.
class TAccessibleGroup : public QObject {
    Q_OBJECT
public:
    TAccessibleGroup(QWidget* window, std::vector<TRadioButton*> members);

    QWidget* Window() const { return window_; }
    const std::vector<TRadioButton*>& Members() const { return members_; }
    const QString& Name() const { return name_; }
    // Tells a screen reader the new name.
    void SetName(const QString& name);

    // The group a button belongs to, or none.
    static TAccessibleGroup* Of(const QWidget* button);

private:
    QWidget* window_;
    std::vector<TRadioButton*> members_;
    QString name_;
};

// Speaks `text` for `window` without showing anything: a screen reader
// reads out a notification of the window as it appears.
void Announce(QWidget* window, const QString& text);

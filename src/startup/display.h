#pragma once
// Opening the display, said in Russian where it fails. Qt connects to the
// display (X11, Wayland or another platform) while the application object
// is made; where it cannot, it prints its own English lines and aborts.
// A DisplayConnection holds Qt's messages back until the application object
// is made: a failure is then said on standard error as
// "Не удалось подключиться к экрану: <причина>. Запустите программу в
// графическом сеансе." and the program ends with status 1; on success the
// held lines go out as Qt would have printed them.
#include <QString>
#include <QStringList>

// The reasons Qt's messages give while it opens the display, in Russian.
class DisplayFailure {
public:
    // Takes one of Qt's messages; those that tell no reason change nothing.
    void Note(const QString& message);
    // The platform came up without a single screen.
    void NoScreen(const QString& platform);
    // The reasons noted, one per platform tried, or a general one.
    QString Reason() const;

private:
    void Add(const QString& reason);

    QStringList reasons_;
    // What a platform said of its display, before Qt names the platform as
    // failed.
    QString pending_;
};

// The line said when the display cannot be opened, for `reason`.
QString DisplayFailureText(const QString& reason);

// One at a time, from before the application object is made until Opened().
class DisplayConnection {
public:
    DisplayConnection();
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // Called once the application object is made. False, after saying why,
    // where the platform has no screen; otherwise passes on what Qt said.
    bool Opened();
};

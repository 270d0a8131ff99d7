#pragma once
// Tells when the open log or class folder has changed. The system's file
// notification comes first; where it cannot be had, or where it does not see
// other computers' writes (a network share), the file's size and time, or
// the folder's listing, are polled instead.
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

class SourceWatcher : public QObject {
    Q_OBJECT
public:
    explicit SourceWatcher(QObject* parent = nullptr);

    // `path` is a log file or a class folder; an empty path watches nothing.
    void watch(const QString& path, bool classFolder);
    bool polling() const { return poll_.isActive(); }

    // Milliseconds between polls; tests shorten it.
    void setPollInterval(int milliseconds) { poll_.setInterval(milliseconds); }

signals:
    void changed();

private:
    void onNotified();
    void onSettled();
    void onPoll();
    QStringList pathsToWatch() const;
    QString signature() const;

    QFileSystemWatcher watcher_;
    QTimer settle_;
    QTimer poll_;
    QString path_;
    bool classFolder_ = false;
    QString lastSignature_;
};

// File systems whose changes by other computers no local notification sees.
bool IsNetworkFileSystem(const QByteArray& type);

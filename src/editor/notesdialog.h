#pragma once
// What an import or an export could not carry over, one line a note
// ("вопрос 3, строка 17: …"), in a list a screen reader reads line by line.
#include <QDialog>

#include <vector>

#include "testfile/conversion.h"

class QListWidget;

class NotesDialog : public QDialog {
    Q_OBJECT

public:
    NotesDialog(const QString& title, const QString& summary,
                const std::vector<ConversionNote>& notes, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }

private:
    QListWidget* list_ = nullptr;
};

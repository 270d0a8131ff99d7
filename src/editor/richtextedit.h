#pragma once
// A text of a test being edited: bold, italic, underline, sub- and
// superscript, lists, tables and the test's own pictures, nothing more.
// Whatever is pasted or dropped keeps only that much; a picture pasted or
// dropped (an image, a picture file) is handed to whoever keeps the test's
// pictures, which checks it and gives back its name.
#include <QImage>
#include <QTextEdit>

#include <functional>

#include "editor/pictureintake.h"
#include "testfile/test.h"

class QTextDocument;

// The document's content in the test's HTML subset; a single paragraph
// without formatting or pictures is plain text.
RichText SubsetText(const QTextDocument& document);

// The HTML the editor loads for `text`.
QString EditableHtml(const RichText& text);

class RichTextEdit : public QTextEdit {
    Q_OBJECT

public:
    // The picture of the test with this name; a null image for none.
    using PictureSource = std::function<QImage(const QString&)>;
    // Keeps a picture in the test; returns its name, or an empty one when
    // it is not kept (refused, or the teacher cancelled).
    using PictureTaker = std::function<QString(const IncomingPicture&)>;

    RichTextEdit(const QString& accessibleName, QWidget* parent = nullptr);

    void SetPictures(PictureSource source, PictureTaker taker);
    // Shows `text` without telling it as an edit.
    void SetText(const RichText& text);
    RichText Text() const { return SubsetText(*document()); }
    // Puts the picture in at the cursor.
    void InsertPicture(const IncomingPicture& picture);
    // Tells the reason a picture was refused; the window shows it.
    std::function<void(const QString&)> refused;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    PictureSource pictures_;
    PictureTaker taker_;
};

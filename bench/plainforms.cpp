#include "plainforms.h"

#include "plainfonts.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QUiLoader>
#include <QVariant>
#include <stdexcept>

namespace {
// Each class of our layer that the layouts name, and the Qt widget it extends
// (as their <customwidgets> say), so the loader makes Qt's own widget without
// warning about each one.
const QHash<QString, QString> kQtClassOf = {
    {QStringLiteral("TForm"), QStringLiteral("QWidget")},
    {QStringLiteral("TLabel"), QStringLiteral("QLabel")},
    {QStringLiteral("TButton"), QStringLiteral("QPushButton")},
    {QStringLiteral("TCheckBox"), QStringLiteral("QCheckBox")},
    {QStringLiteral("TRadioButton"), QStringLiteral("QRadioButton")},
    {QStringLiteral("TRadioGroup"), QStringLiteral("QGroupBox")},
    {QStringLiteral("TEdit"), QStringLiteral("QLineEdit")},
    {QStringLiteral("TMaskEdit"), QStringLiteral("QLineEdit")},
    {QStringLiteral("TImage"), QStringLiteral("QWidget")},
};

class PlainLoader : public QUiLoader {
public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        return QUiLoader::createWidget(kQtClassOf.value(className, className), parent, name);
    }
};

std::unique_ptr<QWidget> LoadWindow(PlainLoader& loader, const QString& path)
{
    QFile layout(path);
    if (!layout.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    std::unique_ptr<QWidget> window(loader.load(&layout));
    if (!window)
        throw std::runtime_error(path.toStdString() + ": " + loader.errorString().toStdString());
    ApplyFontPropertiesToAll(*window);
    return window;
}
} // namespace

PlainForms LoadPlainForms(const QString& layoutsDir)
{
    // The loader loads Designer's widget plugins (Qt Quick among them) from
    // the library paths as it is made; the layouts need none of them, and a
    // plain program would not load them.
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    PlainLoader loader;
    QCoreApplication::setLibraryPaths(libraryPaths);
    return {LoadWindow(loader, layoutsDir + QStringLiteral("/Unit1.ui")),
            LoadWindow(loader, layoutsDir + QStringLiteral("/Unit2.ui")),
            LoadWindow(loader, layoutsDir + QStringLiteral("/Unit3.ui"))};
}

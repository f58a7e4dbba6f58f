#include "resources/icons/Icons.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <array>

// Resources of a static library are not registered by themselves: the program that links it
// never references the generated initialiser. Q_INIT_RESOURCE has to run outside any namespace.
static void initIconResources() { Q_INIT_RESOURCE(icons); }

namespace mv::Icons {

namespace {

constexpr std::array kIconNames {
    // Main menu
    "NamesAddresses",
    "AddressBook",
    "ToDoList",
    "CurrentReminders",
    "CurrMonReminder",
    "NextMonReminder",
    "Printouts",
    "Utilities",
    "Options",
    "Help",
    "Exit",
    // Record windows
    "New",
    "Save",
    "Print",
    "Preview",
    "Delete",
    "Cut",
    "Copy",
    "Paste",
    "Undo",
    "Find",
    "First",
    "Previous",
    "Next",
    "Last",
    "SortAscending",
    "SortDescending",
    "SortFirstName",
    "SortLastName",
    "SendMail",
    "CallUp",
    "SendGreeting",
    "Close",
    "Refresh",
    "FormView",
    "GridView",
    // Data base maintenance
    "RepairCompact",
    "Compact",
    "Backup",
    "Restore",
    // Name tree
    "Open",
    "Closed",
    "Leaf",
    // The application
    "Memvora",
};

struct Alias {
    const char *alias;
    const char *target;
};

constexpr std::array kAliases {
    Alias {"PrintPreview", "Preview"},   Alias {"Dial", "CallUp"},          Alias {"Mail", "SendMail"},
    Alias {"Greetings", "SendGreeting"}, Alias {"Repair", "RepairCompact"},
};

constexpr std::array kPictureNames {"MainMenu"};

// Pixel sizes drawn for each icon; QIcon scales down from the next larger one for any other size.
constexpr std::array kIconSizes {16, 20, 24, 32, 48, 64};

template<std::size_t N> bool contains(const std::array<const char *, N> &list, const QString &name)
{
    for (const char *entry : list) {
        if (name == QLatin1StringView(entry))
            return true;
    }
    return false;
}

// The resource file of a known name, or an empty string: only listed names reach the resource
// system, so no name can address some other resource.
QString resourceFile(const QString &name, bool allowPictures)
{
    QString canonical = name;
    if (QString target = aliasTarget(name); !target.isEmpty())
        canonical = target;
    if (!contains(kIconNames, canonical) && !(allowPictures && contains(kPictureNames, canonical)))
        return {};
    static const bool registered = (initIconResources(), true);
    Q_UNUSED(registered);
    return QStringLiteral(":/icons/") + canonical + QStringLiteral(".svg");
}

QImage render(QSvgRenderer &renderer, QSize pixels)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    return image;
}

} // namespace

QIcon get(const QString &name)
{
    const QString file = resourceFile(name, false);
    if (file.isEmpty())
        return {};
    static QHash<QString, QIcon> cache;
    if (auto found = cache.constFind(file); found != cache.constEnd())
        return *found;
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return {};

    QIcon icon;
    for (int size : kIconSizes)
        icon.addPixmap(QPixmap::fromImage(render(renderer, QSize(size, size))));
    cache.insert(file, icon);
    return icon;
}

QPixmap picture(const QString &name, QSize size)
{
    const QString file = resourceFile(name, true);
    if (file.isEmpty())
        return {};
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return {};

    QSizeF logical = renderer.viewBoxF().size();
    if (!size.isEmpty())
        logical.scale(QSizeF(size), Qt::KeepAspectRatio);
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QSize pixels = (logical * ratio).toSize().expandedTo(QSize(1, 1));

    QPixmap pixmap = QPixmap::fromImage(render(renderer, pixels));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QStringList names()
{
    QStringList list;
    for (const char *name : kIconNames)
        list << QLatin1StringView(name);
    return list;
}

QStringList aliases()
{
    QStringList list;
    for (const Alias &entry : kAliases)
        list << QLatin1StringView(entry.alias);
    return list;
}

QString aliasTarget(const QString &alias)
{
    for (const Alias &entry : kAliases) {
        if (alias == QLatin1StringView(entry.alias))
            return QLatin1StringView(entry.target);
    }
    return {};
}

QStringList pictureNames()
{
    QStringList list;
    for (const char *name : kPictureNames)
        list << QLatin1StringView(name);
    return list;
}

} // namespace mv::Icons

#include "resources/icons/Icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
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
    Alias {"Greetings", "SendGreeting"}, Alias {"Repair", "RepairCompact"}, Alias {"Synchronize", "Refresh"},
};

constexpr std::array kPictureNames {"MainMenu"};

// The sizes an icon says it has; it is drawn at whatever size it is shown at.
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

// Draws an icon at the size it is shown at, when it is first shown there: a window of twenty
// tools would otherwise draw every size of every icon before it could appear.
class SvgIconEngine : public QIconEngine {
public:
    explicit SvgIconEngine(QString file) : m_file(std::move(file)) {}

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize side = square(size);
        if (side.isEmpty())
            return {};
        const quint64 key = (quint64(side.width()) << 8) | quint64(mode);
        if (auto found = m_drawn.constFind(key); found != m_drawn.constEnd())
            return *found;
        QSvgRenderer renderer(m_file);
        QImage image = render(renderer, side);
        if (mode == QIcon::Disabled)
            image = greyedOut(image);
        return *m_drawn.insert(key, QPixmap::fromImage(image));
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QSize side = square(rect.size());
        QPixmap drawn = pixmap(side * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        const QPoint corner(rect.x() + (rect.width() - side.width()) / 2,
                            rect.y() + (rect.height() - side.height()) / 2);
        painter->drawPixmap(corner, drawn);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return square(size); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int side : kIconSizes)
            sizes << QSize(side, side);
        return sizes;
    }
    QIconEngine *clone() const override { return new SvgIconEngine(*this); }
    QString key() const override { return QStringLiteral("MemvoraSvg"); }

private:
    // The icons are square: the largest square that fits.
    static QSize square(const QSize &size)
    {
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }

    // A disabled tool: the icon in grey, faded.
    static QImage greyedOut(const QImage &image)
    {
        QImage grey = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < grey.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
            for (int x = 0; x < grey.width(); ++x) {
                const int g = 128 + qGray(line[x]) / 2;
                line[x] = qRgba(g, g, g, qAlpha(line[x]) / 2);
            }
        }
        return grey;
    }

    QString m_file;
    QHash<quint64, QPixmap> m_drawn;
};

} // namespace

QIcon get(const QString &name)
{
    const QString file = resourceFile(name, false);
    if (file.isEmpty())
        return {};
    static QHash<QString, QIcon> cache;
    if (auto found = cache.constFind(file); found != cache.constEnd())
        return *found;
    // Parsed when first drawn; every listed name has its file in the resource.
    if (!QFile::exists(file))
        return {};
    QIcon icon(new SvgIconEngine(file));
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

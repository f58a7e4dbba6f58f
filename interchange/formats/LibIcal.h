#pragma once

// What every user of libical here needs: a component that frees itself, and its text.

#include <QByteArray>

#include <cstdlib>
#include <libical/ical.h>
#include <memory>

namespace mv::interchange::ical {

struct ComponentDeleter {
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentDeleter>;

// The component as iCalendar text, CRLF line ends and folds as RFC 5545 has them.
inline QByteArray serialised(icalcomponent *component)
{
    char *text = icalcomponent_as_ical_string_r(component);
    QByteArray bytes(text);
    std::free(text);
    return bytes;
}

} // namespace mv::interchange::ical

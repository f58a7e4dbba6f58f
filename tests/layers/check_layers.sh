#!/usr/bin/env bash
# Each layer includes only what stands below it, and the layer without widgets names none:
# a window that reached into another window's folder, or a widget in core/, fails here.
set -u
cd "$1" || exit 2
failures=0

# check FOLDER DEPTH ALLOWED...: every project include in FOLDER's files (to DEPTH levels) names
# one of the allowed folders.
check() {
    local folder=$1 depth=$2
    shift 2
    local allowed
    allowed=$(printf '|%s' "$@")
    allowed="^(${allowed:1})/"
    while IFS= read -r line; do
        local file=${line%%:*} include
        include=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
        # The generated meta-object code of a class declared in a .cpp is its own.
        [[ $include == *.moc || $include == moc_* ]] && continue
        if ! [[ $include =~ $allowed ]]; then
            echo "$file includes $include, above or beside its layer"
            failures=$((failures + 1))
        fi
    done < <(find "$folder" -maxdepth "$depth" -name '*.cpp' -o -maxdepth "$depth" -name '*.h' | sort \
             | xargs grep -H '#include "' 2>/dev/null)
}

check core/engine 1 core/engine
check core/schema 1 core/engine core/schema
check core 1 core/engine core/schema core
check core/modem 1 core core/modem
check ui/binding 1 core/engine core ui/binding
check ui 1 core/engine core/schema core ui/binding ui resources/icons
check ui/records 1 core/engine core ui/binding ui ui/records resources/icons
check addressbook 1 core/engine core ui/binding ui/records ui resources/icons addressbook
check todolist 1 core/engine core ui/binding ui/records ui resources/icons todolist
check dialer 1 core/engine core core/modem ui dialer
check greetings 1 core/engine core ui greetings
check options 1 core/engine core core/modem ui sync options
check interchange/formats 1 interchange/formats
check interchange 1 core/engine core interchange/formats interchange
check sync 1 core/engine core interchange/formats interchange sync
check importexport 1 core/engine core ui interchange/formats interchange importexport resources/icons
check printouts/engine 1 core/engine printouts/engine
check printouts 1 core/engine core ui/binding ui/records ui resources/icons printouts/engine printouts
check mainmenu 1 core/engine core/schema core ui/binding ui resources/icons sync mainmenu
check maintenance 1 core/engine core ui/records ui resources/icons maintenance
check reminders 1 core/engine core ui/binding ui/records ui resources/icons reminders

# No widgets in core/ nor sync/: mvdb and the companion programs link them without a window system.
widgets=$(grep -rlE '#include <(QWidget|QApplication|QMessageBox|QDialog|QMainWindow|QtWidgets[^>]*)>' core sync)
if [ -n "$widgets" ]; then
    echo "core/ or sync/ files that include widgets:" $widgets
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "layers: every include stands on its own layer or below"
exit $((failures > 0))

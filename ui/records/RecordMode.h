#pragma once

#include <QString>

namespace mv {

// The state of a record window. It decides which commands are offered and how leaving a
// record is checked; where it is seen as a word, it is the word Memvora's windows have
// always used ("", "AddMode", "EditMode", "No Record").
enum class RecordMode {
    Browse, // the current record is unchanged
    Add, // a new record has been started and not yet saved
    Edit, // a value of the current record (or of a row that belongs to it) has changed
    NoRecord, // the table is empty; the entry controls are disabled
};

QString modeWord(RecordMode mode);

} // namespace mv

#pragma once

namespace mv {

class Recordset;

// Anything that holds edits of a data control's current record apart from the record set
// until the data control writes them: each bound entry control, and a grid's pending row.
// The data control asks all of them alike, so the save flag and the write cover both.
class RecordEditor {
public:
    virtual ~RecordEditor() = default;

    // Finishes input still in progress (an open cell editor) so that it counts as an edit.
    virtual void commitInput() {}
    virtual bool hasEdits() const = 0;
    // Last word before the record is written; false refuses the write.
    virtual bool aboutToWrite() { return true; }
    // Puts the edits into the record set's edit or add buffer.
    virtual void writeTo(Recordset &recordset) = 0;
    // The edits are in the data base now.
    virtual void written() = 0;
    // Shows the current record (none when the record set is null or has no current record),
    // dropping any edits.
    virtual void load(const Recordset *recordset) = 0;
};

} // namespace mv

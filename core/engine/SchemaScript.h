#pragma once

#include <QString>
#include <QStringList>

namespace mv {

// What a new data base file is made of: the statements that create its tables and saved
// queries, and the rows delivered with it.
struct SchemaScript {
    QString definitions;
    QString seedRows;
    QStringList seedTables; // tables the delivered rows go into
    int version = 1;
};

} // namespace mv

#pragma once

#include "core/engine/FileCheck.h"
#include "core/engine/FileMaintenance.h"

namespace mv::DeliveredSchema {

// Version of the tables and saved queries this build of Memvora delivers.
constexpr int version = FileCheck::kDataBaseVersion;

// The tables, saved queries and delivered rows of Memvora.mdb.
SchemaScript script();

// The account of the work group file.
inline const char *userName() { return "MVUser"; }
inline const char *workspaceName() { return "App_Ws"; }
// The password is built into the programs; only its salted hash is stored in the work group file.
inline const char *password() { return "OpenSesame_Now"; }

} // namespace mv::DeliveredSchema

#pragma once

// The pieces the menu exports and the one-key export share; internal to the excel library.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "excel/one_key_export.h"

namespace kv {

class Prompter;
class StoreError;

namespace export_parts {

extern const QString kTipTitle;
extern const QString kExtension;
extern const QString kOverwrite;
extern const QString kWarmTitle;

// Thrown by the cancel check of a one-key export; the workbook being written is dropped.
struct WriteStopped {};

// The quality table, one sheet per scope, header frozen.
QList<WorkbookSheetSource> QualitySources();
// Writes the sheets in order into a workbook complete in its temporary file, not yet in place;
// null (nothing written) when a source has no rows.
std::unique_ptr<WorkbookWriter> WriteSourcesAside(Store& store, const QString& path,
                                                  const QList<WorkbookSheetSource>& sources,
                                                  const std::function<bool()>& cancelled = {});
// Writes the sheets in order when every source has rows; false (nothing written) otherwise.
bool WriteSources(Store& store, const QString& path, const QList<WorkbookSheetSource>& sources);
QList<WorkbookSheetSource> BySubjectSources(const QStringList& subjects, const QString& table);
QList<WorkbookSheetSource> FamilySources(const QStringList& subjects, const QString& suffix);
void ShowWriteError(Prompter& prompter, const StoreError& e);

}  // namespace export_parts
}  // namespace kv

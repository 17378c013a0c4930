#pragma once

#include <QString>

namespace kv {

// The name a user knows a table by: "Bjxxb" → "班级信息表". Tables named from data (语文单科排名表)
// and unknown names are already readable and come back as they are.
QString TableTitle(const QString& table);

// What the 平均分 of a result table divides by, said where its numbers are shown: the rate
// tables divide by the analysis basis ("参评人数"; empty: not known), the quality table by the
// students who sat. Empty for the other tables.
QString AverageNote(const QString& table, const QString& basis);

}  // namespace kv

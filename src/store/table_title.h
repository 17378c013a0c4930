#pragma once

#include <QString>

namespace kv {

// The name a user knows a table by: "Bjxxb" → "班级信息表". Tables named from data (语文单科排名表)
// and unknown names are already readable and come back as they are.
QString TableTitle(const QString& table);

}  // namespace kv

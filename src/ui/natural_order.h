#pragma once

#include <QStringList>
#include <algorithm>

namespace kv {

// Order for lists people pick from: runs of digits compare as numbers, so 2班 comes before 10班
// and 10班 before 100班; other text compares as text. Equal by that rule, the plain text decides.
inline bool NaturalLess(const QString& a, const QString& b) {
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      qsizetype ei = i;
      qsizetype ej = j;
      while (ei < a.size() && a[ei].isDigit()) ++ei;
      while (ej < b.size() && b[ej].isDigit()) ++ej;
      // Leading zeros do not make a number larger.
      qsizetype si = i;
      qsizetype sj = j;
      while (si + 1 < ei && a[si] == u'0') ++si;
      while (sj + 1 < ej && b[sj] == u'0') ++sj;
      const QStringView da = QStringView(a).mid(si, ei - si);
      const QStringView db = QStringView(b).mid(sj, ej - sj);
      if (da.size() != db.size()) return da.size() < db.size();
      if (const int c = da.compare(db); c != 0) return c < 0;
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i;
    ++j;
  }
  if ((i < a.size()) != (j < b.size())) return j < b.size();
  return a < b;
}

inline void SortNaturally(QStringList& list) {
  std::stable_sort(list.begin(), list.end(), NaturalLess);
}

}  // namespace kv

// Reading the shared text table of an .xlsx workbook.
#include "excel/shared_strings.h"

#include <cstring>

#include "excel/xlsx_package.h"

namespace kv {
namespace {

// Shared text table: one <si> per text, its <t> runs joined, phonetic runs left out.
struct StringsParse : ParseState {
  QStringList* strings = nullptr;
  bool inItem = false;
  std::string item;

  static void Start(void* data, const char* el, const char**) {
    auto* s = static_cast<StringsParse*>(data);
    Safely(*s, [&] { s->OnStart(LocalName(el)); });
  }
  static void End(void* data, const char* el) {
    auto* s = static_cast<StringsParse*>(data);
    Safely(*s, [&] { s->OnEnd(LocalName(el)); });
  }
  void OnStart(const char* el) {
    if (std::strcmp(el, "si") == 0) {
      inItem = true;
      item.clear();
      phonetic = 0;
    } else if (inItem && std::strcmp(el, "rPh") == 0) {
      ++phonetic;
    } else if (inItem && phonetic == 0 && std::strcmp(el, "t") == 0) {
      // Counting continues across the runs of one text.
      text.clear();
      textChars = Utf8Chars(item.data(), int(item.size()));
      StartText();
    }
  }
  void OnEnd(const char* el) {
    if (std::strcmp(el, "t") == 0) {
      if (collecting) item += text;
      ClearText();
    } else if (std::strcmp(el, "rPh") == 0) {
      if (phonetic > 0) --phonetic;
    } else if (std::strcmp(el, "si") == 0 && inItem) {
      inItem = false;
      *strings << QString::fromUtf8(item);
    }
  }
};

}  // namespace

QStringList ReadSharedStrings(XlsxPackage& package, const QString& entry) {
  QStringList strings;
  StringsParse parse;
  parse.strings = &strings;
  package.Parse(entry, false, &parse, &StringsParse::Start, &StringsParse::End,
                QStringLiteral("共享文本表"));
  return strings;
}

}  // namespace kv

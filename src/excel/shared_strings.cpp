// Reading the texts that a sheet uses from the shared text table of an .xlsx workbook.
#include "excel/shared_strings.h"

#include <cstring>

#include "excel/xlsx_package.h"

namespace kv {
namespace {

// Shared text table: one <si> per text, its <t> runs joined, phonetic runs left out.
struct StringsParse : ParseState {
  const std::vector<quint32>* wanted = nullptr;
  SharedStrings* out = nullptr;
  size_t next = 0;  // the next wanted number
  bool inItem = false;
  bool keep = false;  // the current text is wanted
  std::string item;

  static void Start(void* data, const char* el, const char**) {
    auto* s = static_cast<StringsParse*>(data);
    if (!s->Enter()) return;
    Safely(*s, [&] { s->OnStart(LocalName(el)); });
  }
  static void End(void* data, const char* el) {
    auto* s = static_cast<StringsParse*>(data);
    s->Leave();
    Safely(*s, [&] { s->OnEnd(LocalName(el)); });
  }
  void OnStart(const char* el) {
    if (std::strcmp(el, "si") == 0) {
      inItem = true;
      keep = next < wanted->size() && (*wanted)[next] == quint64(out->count);
      item.clear();
      phonetic = 0;
    } else if (inItem && std::strcmp(el, "rPh") == 0) {
      ++phonetic;
    } else if (keep && phonetic == 0 && std::strcmp(el, "t") == 0) {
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
      if (keep) {
        out->texts.push_back(QString::fromUtf8(item));
        ++next;
      }
      ++out->count;
    }
  }
};

}  // namespace

SharedStrings ReadSharedStrings(XlsxPackage& package, const QString& entry,
                                const std::vector<quint32>& wanted) {
  SharedStrings strings;
  StringsParse parse;
  parse.wanted = &wanted;
  parse.out = &strings;
  package.Parse(entry, false, &parse, &StringsParse::Start, &StringsParse::End,
                QStringLiteral("共享文本表"));
  return strings;
}

}  // namespace kv

/*
 * Implements the "report" command, which writes one PDF report of a given kind or, with "all", a
 * folder of reports planned over kinds and schools. Report removes --force, takes the kind, parses
 * the rest with Parse into Options and checks the target. It then builds a ReportSource from the
 * store and closes the store before anything is rendered. A single report first checks that the
 * named school, class, subject and teacher exist, with Refuse throwing ReportError otherwise. A
 * batch hands planning and writing to PlanReports and WriteReports and can print progress lines.
 * Charts are drawn through the recorder that Charts returns.
 */
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>

#include "charts/chart_view.h"
#include "cli/cli.h"
#include "reports/report_batch.h"
#include "reports/report_renderer.h"

namespace kv {
namespace {

// Exit code 2, the same as for a bad file suffix.
int Usage(CliContext& ctx) {
  ctx.err << "用法 / usage:\n"
             "  report area FILE.pdf\n"
             "  report school --school S FILE.pdf\n"
             "  report class --school S --class C FILE.pdf\n"
             "  report teacher --school S --subject K --teacher T FILE.pdf\n"
             "  report cards --school S --class C [--no-ranks] FILE.pdf\n"
             "  report all DIR [--kinds area,school,class,teacher,cards] [--schools S1,S2] "
             "[--no-ranks] [--force] [--quiet]\n";
  return 2;
}

// The recorder renders chart content at the requested size, rounded to whole units by toSize.
ChartRecorder Charts() {
  return [](const ChartContent& content, QSizeF size) {
    return ChartPictureData(content, size.toSize());
  };
}

// Strings stay empty when an option is not given, and the Require checks treat empty as missing.
// positional gathers every argument that is not an option.
struct Options {
  QString school, cls, subject, teacher, kinds, schools;
  bool noRanks = false, quiet = false;
  QStringList positional;
};

// False on an unknown or incomplete option.
bool Parse(QStringList args, Options& o) {
  // Each value option consumes the next argument, so "--school A out.pdf" sets school to "A" and
  // leaves "out.pdf" positional. A repeated option keeps its last value.
  while (!args.isEmpty()) {
    const QString a = args.takeFirst();
    QString* value = nullptr;
    if (a == QLatin1String("--school")) value = &o.school;
    if (a == QLatin1String("--class")) value = &o.cls;
    if (a == QLatin1String("--subject")) value = &o.subject;
    if (a == QLatin1String("--teacher")) value = &o.teacher;
    if (a == QLatin1String("--kinds")) value = &o.kinds;
    if (a == QLatin1String("--schools")) value = &o.schools;
    if (value) {
      // A value option as the last argument is incomplete.
      if (args.isEmpty()) return false;
      *value = args.takeFirst();
    } else if (a == QLatin1String("--no-ranks")) {
      o.noRanks = true;
    } else if (a == QLatin1String("--quiet")) {
      o.quiet = true;
    } else if (a.startsWith(QLatin1String("--"))) {
      // Any unknown "--" argument is refused, which is why --force is taken out before Parse sees
      // the list.
      return false;
    } else {
      o.positional << a;
    }
  }
  return true;
}

// Marked noreturn so the checks below need no else branches.
[[noreturn]] void Refuse(const QString& text) { throw ReportError(text); }

void RequireSchool(const ReportSource& source, const QString& school) {
  if (school.isEmpty()) Refuse(QStringLiteral("请用 --school 指定学校。"));
  if (!source.HasSchool(school)) Refuse(QStringLiteral("学校“%1”不存在。").arg(school));
}

// The school is checked first, so a missing school is reported before a missing class.
void RequireClass(const ReportSource& source, const QString& school, const QString& cls) {
  RequireSchool(source, school);
  if (cls.isEmpty()) Refuse(QStringLiteral("请用 --class 指定班级。"));
  if (!source.HasClass(school, cls))
    Refuse(QStringLiteral("学校“%1”没有班级“%2”。").arg(school, cls));
}

int Report(CliContext& ctx, QStringList args) {
  const bool force = TakeForce(args);
  if (args.isEmpty()) return Usage(ctx);
  const QString kindText = args.takeFirst();
  Options o;
  // Exactly one positional argument is allowed: the PDF file for a single report, the folder for
  // all.
  if (!Parse(args, o) || o.positional.size() != 1) return Usage(ctx);
  const QString target = o.positional.first();
  const bool all = kindText == QLatin1String("all");
  // Parsed even for "all", so a kind that is not known is refused unless the word is "all".
  const std::optional<ReportKind> kind = ParseReportKind(kindText);
  if (!all && !kind) {
    ctx.err << "未知的报告类型 / unknown report kind: " << kindText << "\n";
    return Usage(ctx);
  }
  // --kinds is read only for all; otherwise it is ignored. With all and no --kinds, every kind is
  // written.
  QList<ReportKind> kinds = AllReportKinds();
  if (all && !o.kinds.isEmpty()) {
    kinds.clear();
    // Empty parts are skipped and each part is trimmed: "area, school," gives Area and School.
    for (const QString& k : o.kinds.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      const auto parsed = ParseReportKind(k.trimmed());
      if (!parsed) {
        ctx.err << "未知的报告类型 / unknown report kind: " << k << "\n";
        return Usage(ctx);
      }
      kinds << *parsed;
    }
  }
  if (!all) {
    // Only single reports check their file here. An unwritable file gives 1; a wrong suffix gives
    // 2. Both checks run before the store is opened.
    if (!TargetWritable(ctx, target, force)) return 1;
    // The suffix test is case-insensitive, so "OUT.PDF" passes.
    if (QFileInfo(target).suffix().toLower() != QLatin1String("pdf")) {
      ctx.err << "报告文件须以 .pdf 结尾：" << target << "\n";
      return 2;
    }
  }

  // Charts and tables are set in the report's CJK font, so that their text reads back.
  QGuiApplication::setFont(QFont(ReportFontFamily()));
  auto store = ctx.OpenStore();
  // The second argument is true when an area report is among those to be written.
  const ReportSource source(*store,
                            all ? kinds.contains(ReportKind::Area) : *kind == ReportKind::Area);
  // The store is closed once the source is built; everything below reads only the source.
  store.reset();

  if (all) {
    QStringList schools;
    if (!o.schools.isEmpty()) schools = o.schools.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const std::vector<ReportJob> jobs = PlanReports(source, kinds, schools);
    BatchOptions options;
    options.folder = target;
    options.storePath = ctx.storePath;
    options.force = force;
    options.showRanks = !o.noRanks;
    QElapsedTimer timer;
    timer.start();
    if (!o.quiet) {
      // Set only without --quiet. The lambda captures ctx by reference and flushes so each line
      // appears as its report is written.
      options.progress = [&](int done, int total, const QString& path) {
        ctx.err << QStringLiteral("[%1/%2] %3\n").arg(done).arg(total).arg(path);
        ctx.err.flush();
      };
    }
    const BatchResult result = WriteReports(source, jobs, options, Charts());
    // The summary goes to standard output, while progress lines go to standard error.
    ctx.out << "已生成 " << result.written << " 份报告";
    if (result.skipped > 0)
      ctx.out << "，" << result.skipped << " 份已经存在而未覆盖（要覆盖请加 --force）";
    // Milliseconds become seconds with one decimal: 12345 ms prints "12.3".
    ctx.out << "（用时 " << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " 秒）\n";
    return 0;
  }

  ReportJob job;
  job.kind = *kind;
  // Area needs no names, and Class and Cards share the class check.
  switch (*kind) {
    case ReportKind::Area:
      break;
    case ReportKind::School:
      RequireSchool(source, o.school);
      break;
    case ReportKind::Class:
    case ReportKind::Cards:
      RequireClass(source, o.school, o.cls);
      break;
    case ReportKind::Teacher: {
      RequireSchool(source, o.school);
      // An empty subject is refused the same way as one that is not found.
      if (o.subject.isEmpty() || source.SubjectIndex(o.subject) < 0)
        Refuse(QStringLiteral("科目“%1”不存在。").arg(o.subject));
      // Teachers are looked up by school and subject, so a teacher of another subject, or an empty
      // --teacher, is refused.
      if (!source.teachersOf.value(ClassKey(o.school, o.subject)).contains(o.teacher)) {
        Refuse(QStringLiteral("学校“%1”没有教%2的教师“%3”。").arg(o.school, o.subject, o.teacher));
      }
      break;
    }
  }
  job.school = o.school;
  job.cls = o.cls;
  job.subject = o.subject;
  job.teacher = o.teacher;
  WriteReport(BuildReport(source, job, Charts(), !o.noRanks), target, ctx.storePath);
  ctx.out << "已生成报告 / report written: " << target << "\n";
  return 0;
}

}  // namespace

// Registered with StoreAccess::Read.
void RegisterReportCommands(CommandTable& table) {
  table.insert(QStringLiteral("report"),
               {QStringLiteral("report area|school|class|teacher|cards|all ... FILE.pdf|DIR"),
                QStringLiteral("生成 PDF 报告：全片、学校（--school）、班级（--school --class）、"
                               "教师（--school --subject --teacher）、学生成绩单（--school "
                               "--class [--no-ranks]），或 all DIR 一次生成全部"),
                Report, StoreAccess::Read});
}

}  // namespace kv

/*
 * Renders each report kind into a PDF with the analysed exam of ReportFixture, reads the pages
 * back with the pdfinfo, pdftotext and pdffonts tools, and compares the words of each line with
 * rows from the result tables. Each check builds the expected words from a query through Figures
 * and Words, so an empty cell is expected to leave no word. AllLines joins every page into one
 * list, so most checks ignore where a row falls. Other tests check page headers, page breaks,
 * embedded fonts, empty scopes and stale data, and how sections follow the optional 上线 and 进退步
 * tables.
 */
#include <QFile>

#include "reports/report_fixture.h"

namespace kv::test {
namespace {

class ReportPdfTest : public ReportFixture {
 protected:
  // Every line of every page of `pdf`, as words.
  QList<QStringList> AllLines(const QString& pdf) {
    QList<QStringList> lines;
    // The loop condition calls PageCount on every pass; when pdfinfo fails, PageCount gives 0 and
    // the result is empty.
    for (int p = 1; p <= PageCount(pdf); ++p) lines += Lines(PageText(pdf, p));
    return lines;
  }
  static bool HasLine(const QList<QStringList>& lines, const QStringList& words) {
    // Only a line whose words all match, in order and with none extra, counts.
    return lines.contains(words);
  }
};

// The school report prints each figure of its result tables exactly as the query window shows it:
// the school against the area, each class per subject, the teachers.
TEST_F(ReportPdfTest, SchoolReportFiguresEqualResultTables) {
  const ReportSource source(store());
  const QString pdf = Write(SchoolReport(source, QStringLiteral("一中"), Charts()), "school.pdf");
  // All pages are merged, so an expected line may sit on any page.
  const QList<QStringList> lines = AllLines(pdf);
  ASSERT_FALSE(lines.isEmpty());

  for (const QString& subject : session().subjectNames()) {
    const auto school = Figures(
        "SELECT 参考人数, 平均分, 优秀率, 及格率, 平均分排名 FROM Xllyfb WHERE 学校 = ?1 AND "
        "科目 = ?2",
        {QStringLiteral("一中"), subject});
    const auto area =
        Figures("SELECT 平均分, 优秀率, 及格率 FROM Pllyfb WHERE 科目 = ?1", {subject});
    const auto above =
        Figures("SELECT 超均率 FROM Kmzlfxb WHERE 范围 = '学校' AND 学校 = ?1 AND 科目 = ?2",
                {QStringLiteral("一中"), subject});
    // Each query must give exactly one row, or the [0] indexing below would run off the list;
    // ASSERT ends the test at once.
    ASSERT_EQ(school.size(), 1);
    ASSERT_EQ(area.size(), 1);
    ASSERT_EQ(above.size(), 1);
    // The line reads subject, 参考人数, then each school figure (平均分, 优秀率, 及格率) followed by the area's
    // same figure, then 超均率 and 平均分排名: ten cells.
    const QStringList expected{subject,    school[0][0], school[0][1], area[0][0],  school[0][2],
                               area[0][1], school[0][3], area[0][2],   above[0][0], school[0][4]};
    EXPECT_TRUE(HasLine(lines, Words(expected))) << expected.join(' ').toStdString();

    const auto classes = Figures(
        "SELECT b.班级, b.任课教师, b.参考人数, b.平均分, b.优秀率, b.及格率, q.良好率, q.低分率, "
        "q.标准差, q.超均率 FROM Bllyfb b JOIN Kmzlfxb q ON q.范围 = '班级' AND q.学校 = b.学校 "
        "AND q.班级 = b.班级 AND q.科目 = b.科目 WHERE b.学校 = ?1 AND b.科目 = ?2 ORDER BY "
        "b.rowid",
        {QStringLiteral("一中"), subject});
    // The fixture gives 一中 two classes, so each subject has two joined rows.
    ASSERT_EQ(classes.size(), 2);
    for (const QStringList& row : classes) {
      // The last word is the class's place within the school, 1 or 2.
      bool found = false;
      for (const QStringList& line : lines) {
        // Lines never holds an empty list, so mid and last are defined; the line minus its last
        // word must equal the row, and the dropped word must be 1 or 2.
        if (line.mid(0, line.size() - 1) == Words(row) &&
            (line.last() == QLatin1String("1") || line.last() == QLatin1String("2")))
          found = true;
      }
      EXPECT_TRUE(found) << subject.toStdString() << ": " << row.join(' ').toStdString();
    }
  }

  const auto teachers = Figures(
      "SELECT 科目, 任课教师, 班级, 参考人数, 平均分, 优秀率, 及格率, 平均分排名 FROM Jllyfb "
      "WHERE 学校 = ?1 ORDER BY rowid",
      {QStringLiteral("一中")});
  // At least one teacher row, so the loop below checks something.
  ASSERT_FALSE(teachers.isEmpty());
  for (const QStringList& row : teachers) {
    EXPECT_TRUE(HasLine(lines, Words(row))) << row.join(' ').toStdString();
  }
}

TEST_F(ReportPdfTest, AreaReportFiguresEqualResultTables) {
  const ReportSource source(store());
  const QString pdf = Write(AreaReport(source, Charts()), "area.pdf");
  const QList<QStringList> lines = AllLines(pdf);
  // Every row of the area table must appear in full, its cells in query order.
  for (const QStringList& row :
       Figures("SELECT 科目, 学生基数, 参评人数, 参考人数, 平均分, 优秀率, 及格率, 平均分排名 "
               "FROM Pllyfb ORDER BY rowid")) {
    EXPECT_TRUE(HasLine(lines, Words(row))) << row.join(' ').toStdString();
  }
  // Each school row carries the 超均率 of the matching school-scope quality row.
  for (const QStringList& row :
       Figures("SELECT x.学校, x.参考人数, x.平均分, x.优秀率, x.及格率, q.超均率, x.平均分排名 "
               "FROM Xllyfb x JOIN Kmzlfxb q ON q.范围 = '学校' AND q.学校 = x.学校 AND q.科目 = "
               "x.科目")) {
    EXPECT_TRUE(HasLine(lines, Words(row))) << row.join(' ').toStdString();
  }
  // SELECT * makes every column of each row count, in table order.
  for (const QStringList& row : Figures("SELECT * FROM Xzfsjfb")) {
    EXPECT_TRUE(HasLine(lines, Words(row))) << row.join(' ').toStdString();
  }
}

// Every page names its report and scope in the header and carries "第 i 页 / 共 n 页".
TEST_F(ReportPdfTest, EveryPageHasHeaderAndPageNumber) {
  const ReportSource source(store());
  // All three documents are built before any is written.
  const struct {
    ReportDocument doc;
    QString header;
  } cases[] = {
      {SchoolReport(source, QStringLiteral("一中"), Charts()), QStringLiteral("学校报告 · 一中")},
      {ClassReport(source, QStringLiteral("一中"), QStringLiteral("1")),
       QStringLiteral("班级报告 · 一中 1")},
      {ReportCards(source, QStringLiteral("一中"), QStringLiteral("2"), true),
       QStringLiteral("学生成绩单 · 一中 2")},
  };
  for (const auto& c : cases) {
    // Each case writes under the same name and is read back before the next case writes again.
    const QString pdf = Write(c.doc, QStringLiteral("pages.pdf"));
    const int pages = PageCount(pdf);
    // Each scope must reach at least two pages, so the page numbering is checked past page 1.
    ASSERT_GE(pages, 2) << c.header.toStdString();
    for (int p = 1; p <= pages; ++p) {
      const QString text = PageText(pdf, p);
      EXPECT_TRUE(text.contains(c.header)) << c.header.toStdString() << " page " << p;
      // The text tool may drop the blanks around the figures.
      QString packed = text;
      // All whitespace goes, so "第 2 页 / 共 5 页" becomes "第2页/共5页" and matches the packed pattern.
      packed.remove(QRegularExpression(QStringLiteral("\\s")));
      EXPECT_TRUE(packed.contains(QStringLiteral("第%1页/共%2页").arg(p).arg(pages)))
          << c.header.toStdString() << " page " << p << "\n"
          << text.toStdString();
      EXPECT_TRUE(text.contains(QStringLiteral("本次考试")));
    }
  }
}

// 一中 1 has 130 students: the list runs over pages, each page that continues it starts with the
// header row again, no row is split or lost, and the rows go by 总分 from high to low.
TEST_F(ReportPdfTest, LongClassListBreaksWithHeaderRepeated) {
  const ReportSource source(store());
  const QString pdf =
      Write(ClassReport(source, QStringLiteral("一中"), QStringLiteral("1")), "class.pdf");
  // The header row as pdftotext prints it, one word per column.
  const QStringList header{"考号", "姓名",   "语文",   "数学",  "英语",
                           "总分", "班名次", "校名次", "片名次"};
  const auto students = Figures(
      "SELECT 考号, 姓名, 语文, 数学, 英语, 总分, 班名次, 校名次, 片名次 FROM Zfmcb WHERE 学校 = "
      "'一中' AND 班级 = '1'");
  ASSERT_EQ(students.size(), 130);
  QHash<QString, QStringList> byNumber;
  // Rows are looked up by 考号, their first cell.
  for (const QStringList& s : students) byNumber.insert(s[0], s);

  QStringList seen;
  int pagesWithRows = 0;
  QList<int> ranks;
  bool listDone = false;  // the 标准分 list that follows has the same 考号
  for (int p = 1; p <= PageCount(pdf); ++p) {
    // Reset for each page, so a page whose rows come before any header row fails the check at 294.
    bool underHeader = false;
    bool rowsHere = false;
    for (const QStringList& line : Lines(PageText(pdf, p))) {
      if (line == header) {
        underHeader = true;
        continue;
      }
      // listDone never resets, so every later line on every later page is skipped.
      if (line.first().startsWith(QStringLiteral("各科标准分"))) listDone = true;
      // Lines whose first word is no 考号 of the class (titles, headers, page numbers) are skipped.
      if (listDone || !byNumber.contains(line.first())) continue;
      EXPECT_TRUE(underHeader) << "a row without its header on page " << p;
      // The whole line must equal the row, so a row split over two lines or cut at a page break
      // fails here.
      EXPECT_EQ(line, Words(byNumber[line.first()])) << "page " << p;
      EXPECT_FALSE(seen.contains(line.first()));
      seen << line.first();
      // Only a 9-word line has every cell; a row with an empty score has fewer words, and its 班名次
      // (word 6) is not collected.
      if (line.size() == 9) ranks << line[6].toInt();
      rowsHere = true;
    }
    if (rowsHere) ++pagesWithRows;
  }
  EXPECT_EQ(seen.size(), 130);
  // 130 rows must spread over at least three pages.
  EXPECT_GE(pagesWithRows, 3);
  // Non-decreasing 班名次 means 总分 from high to low; equal ranks are allowed.
  EXPECT_TRUE(std::is_sorted(ranks.begin(), ranks.end()));
}

// One file per kind: a PDF that the reader accepts, with the CJK font embedded.
TEST_F(ReportPdfTest, EachKindIsValidPdfWithCjkFontEmbedded) {
  const ReportSource source(store());
  // The kinds mix 二中 scopes with a 一中 teacher report, each written under its own name.
  const struct {
    const char* name;
    ReportDocument doc;
  } kinds[] = {
      {"area", AreaReport(source, Charts())},
      {"school", SchoolReport(source, QStringLiteral("二中"), Charts())},
      {"class", ClassReport(source, QStringLiteral("二中"), QStringLiteral("1"))},
      {"teacher", TeacherReport(source, QStringLiteral("一中"), QStringLiteral("数学"),
                                QStringLiteral("李老师"), Charts())},
      {"cards", ReportCards(source, QStringLiteral("二中"), QStringLiteral("1"), false)},
  };
  for (const auto& k : kinds) {
    const QString pdf = Write(k.doc, QString::fromLatin1(k.name) + QStringLiteral(".pdf"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first five bytes must be the PDF signature.
    EXPECT_TRUE(f.read(5) == "%PDF-") << k.name;
    int code = -1;
    // Tool reports -1 when pdfinfo does not exit normally, so only a clean exit with 0 passes.
    Tool(QStringLiteral("pdfinfo"), {pdf}, &code);
    EXPECT_EQ(code, 0) << k.name;
    const QString fonts = Tool(QStringLiteral("pdffonts"), {pdf});
    // The first word of a pdffonts line cannot hold a blank, so the family name is matched without
    // its blanks.
    const QString family = ReportFontFamily().remove(QLatin1Char(' '));
    bool embedded = false;
    for (const QString& line : fonts.split(QLatin1Char('\n'))) {
      const QStringList w =
          line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
      // name, type..., encoding, emb, sub, uni, object, id
      if (w.size() >= 6 && w[0].contains(family, Qt::CaseInsensitive) &&
          w[w.size() - 5] == QLatin1String("yes"))
        embedded = true;
    }
    EXPECT_TRUE(embedded) << k.name << "\n" << fonts.toStdString();
    // The text reads back as the characters drawn.
    EXPECT_TRUE(PageText(pdf, 1).contains(QStringLiteral("本次考试"))) << k.name;
  }
}

// 二中 2 has no students: the report says so and is still a valid PDF.
TEST_F(ReportPdfTest, ScopeWithoutStudentsSaysSo) {
  const ReportSource source(store());
  // Both documents cover 二中 2, which has no students.
  for (const ReportDocument& doc :
       {ClassReport(source, QStringLiteral("二中"), QStringLiteral("2")),
        ReportCards(source, QStringLiteral("二中"), QStringLiteral("2"), true)}) {
    const QString pdf = Write(doc, "empty.pdf");
    ASSERT_GE(PageCount(pdf), 1);
    // The notice must be on the first page.
    EXPECT_TRUE(PageText(pdf, 1).contains(QStringLiteral("本范围没有学生成绩")));
  }
}

// The teacher report lists the teacher's classes with their figures and the students of those
// classes in that subject.
TEST_F(ReportPdfTest, TeacherReportFiguresEqualResultTables) {
  const ReportSource source(store());
  const QString pdf = Write(TeacherReport(source, QStringLiteral("一中"), QStringLiteral("语文"),
                                          QStringLiteral("张老师"), Charts()),
                            "teacher.pdf");
  const QList<QStringList> lines = AllLines(pdf);
  const auto classes = Figures(
      "SELECT 班级, 参考人数, 平均分, 优秀率, 及格率 FROM Bllyfb WHERE 学校 = '一中' AND 科目 = "
      "'语文' AND 任课教师 = '张老师'");
  // The fixture gives 张老师 语文 in both 一中 classes, so two rows.
  ASSERT_EQ(classes.size(), 2);
  for (const QStringList& row : classes) {
    bool found = false;
    // The first five words of some line must equal the class row; the row is compared as is,
    // without Words.
    for (const QStringList& line : lines) found |= line.mid(0, 5) == row;
    EXPECT_TRUE(found) << row.join(' ').toStdString();
  }
  const auto teacher = Figures(
      "SELECT 参考人数, 平均分, 优秀率, 及格率 FROM Jllyfb WHERE 学校 = '一中' AND 科目 = '语文' "
      "AND 任课教师 = '张老师'");
  ASSERT_EQ(teacher.size(), 1);
  bool total = false;
  for (const QStringList& line : lines)
    total |= line.mid(0, 5) == QStringList{QStringLiteral("任教合计")} + teacher[0];
  EXPECT_TRUE(total);
  for (const QStringList& row :
       Figures("SELECT 班级, 考号, 姓名, 语文, 班名次, 校名次, 片名次 FROM 语文单科排名表 WHERE "
               "学校 = '一中' AND 语文 IS NOT NULL")) {
    EXPECT_TRUE(HasLine(lines, row)) << row.join(' ').toStdString();
  }
}

// Report cards: each student's scores and ranks, or 等级 instead of ranks.
TEST_F(ReportPdfTest, CardsShowRanksOrGrades) {
  const ReportSource source(store());
  const auto students = Figures(
      "SELECT z.考号, z.语文, r.班名次, r.校名次, r.片名次 FROM Zfmcb z JOIN 语文单科排名表 r ON "
      "r.考号 = z.考号 WHERE z.学校 = '二中' AND z.班级 = '1'");
  // 二中 1 has 25 students, each with a 语文 rank row.
  ASSERT_EQ(students.size(), 25);
  const QString mean = Figures(
      "SELECT 平均分 FROM Bllyfb WHERE 学校 = '二中' AND 班级 = '1' AND 科目 = '语文'")[0][0];
  const QString area = Figures("SELECT 平均分 FROM Pllyfb WHERE 科目 = '语文'")[0][0];

  const QString ranked = Write(ReportCards(source, "二中", "1", true), "cards.pdf");
  QList<QStringList> lines = AllLines(ranked);
  // Two cards a page at most (one under the title block), each student once.
  int cards = 0;
  for (int p = 1; p <= PageCount(ranked); ++p) {
    // Each card prints "考号：" once, so the count per page is the number of cards on it.
    const int here = int(PageText(ranked, p).count(QStringLiteral("考号：")));
    EXPECT_LE(here, 2) << "page " << p;
    cards += here;
  }
  EXPECT_EQ(cards, 25);
  for (const QStringList& s : students) {
    // A ranked card's line: 语文, score, 班名次, 校名次, 片名次, class mean, area mean.
    EXPECT_TRUE(HasLine(lines, {"语文", s[1], s[2], s[3], s[4], mean, area}))
        << s.join(' ').toStdString();
  }

  const QString graded = Write(ReportCards(source, "二中", "1", false), "grades.pdf");
  lines = AllLines(graded);
  // The test takes the first subject as 语文, the first the fixture commits.
  const Subject chinese = source.subjects[0];
  for (const QStringList& s : students) {
    // Score text to tenths: "87.5" gives 875; llround turns a product just under a whole number
    // into the nearest one.
    const QString grade =
        GradeOf(chinese, source.coefficients, int(std::llround(s[1].toDouble() * 10)));
    // A graded card shows the 等级 in place of the three ranks.
    EXPECT_TRUE(HasLine(lines, {"语文", s[1], grade, mean, area})) << s.join(' ').toStdString();
  }
}

TEST(GradeTest, LinesAreInclusive) {
  // With the cases below, 优秀 starts at 1200 tenths, 良好 at 1050 and 及格 at 900; each line is checked
  // at its value and one tenth below.
  const Subject s{QStringLiteral("语文"), 150, 120, 90};
  const quality::Coefficients c{70, 40};  // 良好 at 105
  const struct {
    int tenths;
    const char* grade;
  } cases[] = {{1500, "优秀"}, {1200, "优秀"}, {1199, "良好"},  {1050, "良好"},
               {1049, "及格"}, {900, "及格"},  {899, "待及格"}, {0, "待及格"}};
  for (const auto& c2 : cases) {
    EXPECT_EQ(GradeOf(s, c, c2.tenths), QString::fromUtf8(c2.grade)) << c2.tenths;
  }
}

// Results older than the last data change are refused, as the guided start refuses them.
TEST_F(ReportPdfTest, StaleResultsAreRefused) {
  // A new score row after the analysis makes the results older than the data.
  Fill("Fszb", {"学校", "班级", "考号", "姓名", "语文"}, {{"一中", "2", "9999", "新生", 100}});
  try {
    ReportSource source(store());
    FAIL() << "stale results were used";
  } catch (const ReportError& e) {
    // Building the source must throw before any report exists.
    EXPECT_EQ(e.text(), QStringLiteral("请先进行数据分析"));
  }
}

// Without the 上线 and 进退步 tables the sections say which analysis adds them; with the tables
// (in the layout those analyses write) their figures are printed.
TEST_F(ReportPdfTest, LinesAndProgressSectionsFollowTheirTables) {
  {
    const ReportSource source(store());
    // The charts argument is left empty here.
    const QString pdf = Write(AreaReport(source, {}), "area.pdf");
    QString text;
    for (int p = 1; p <= PageCount(pdf); ++p) text += PageText(pdf, p);
    // Whitespace goes so that a message split over lines still matches.
    text.remove(QRegularExpression(QStringLiteral("\\s+")));
    EXPECT_TRUE(text.contains(QStringLiteral("未进行上线分析")));
    EXPECT_TRUE(text.contains(QStringLiteral("未进行进退步分析")));
  }
  // The tables are made by hand; columns not listed in Fill stay NULL.
  store().Exec(
      "CREATE TABLE Sxfxb (档次 varchar(10), 分数线 NUMERIC(5,1), 范围 varchar(4), 学校 "
      "varchar(30), 班级 varchar(10), 班主任 varchar(20), 任课教师 varchar(20), 科目 varchar(10), "
      "有效分 NUMERIC(5,1), 参考人数 integer, 上线人数 integer, 上线率 NUMERIC(5,2), 双上线人数 "
      "integer, 命中率 NUMERIC(5,2), 贡献率 NUMERIC(5,2), 跛腿人数 integer)");
  Fill("Sxfxb",
       {"档次", "分数线", "范围", "学校", "班级", "科目", "有效分", "参考人数", "上线人数",
        "上线率"},
       {{"一档", 250, "全片", "", "", "总分", 250, 170, 40, 23.53},
        {"一档", 250, "学校", "一中", "", "总分", 250, 145, 35, 24.14},
        {"一档", 250, "学校", "二中", "", "总分", 250, 25, 5, 20},
        {"一档", 250, "班级", "一中", "1", "总分", 250, 125, 31, 24.8}});
  store().Exec(
      "CREATE TABLE Jtbtjb (范围 varchar(4), 学校 varchar(30), 班级 varchar(10), 任课教师 "
      "varchar(20), 科目 varchar(10), 前次平均分 NUMERIC(7,2), 本次平均分 NUMERIC(7,2), "
      "前次超均率 NUMERIC(7,2), 本次超均率 NUMERIC(7,2), 超均率变化 NUMERIC(7,2), 前次位次 "
      "integer, 本次位次 integer, 位次变化 integer, 对比人数 integer, 平均T分变化 NUMERIC(6,2), "
      "进步人数 integer, 退步人数 integer, 进步率 NUMERIC(5,2))");
  Fill("Jtbtjb",
       {"范围", "学校", "科目", "前次平均分", "本次平均分", "超均率变化", "前次位次", "本次位次",
        "位次变化", "对比人数", "平均T分变化", "进步率"},
       {{"学校", "一中", "总分", 260.5, 270.25, 1.5, 2, 1, 1, 140, 0.75, 55.71}});
  store().Exec(
      "CREATE TABLE Jtbxsb (学校 varchar(30), 班级 varchar(10), 考号 varchar(20), 姓名 "
      "varchar(20), 科目 varchar(10), 前次分数 NUMERIC(5,1), 本次分数 NUMERIC(5,1), 前次名次 "
      "integer, 本次名次 integer, 名次变化 integer, 前次T分 NUMERIC(5,1), 本次T分 NUMERIC(5,1), "
      "T分变化 NUMERIC(5,1))");
  // Serials 151 and 152 fall in 二中 1, after 一中's 150 students; 名次变化 is 前次 minus 本次, as 20 - 5 = 15
  // and 3 - 19 = -16.
  Fill("Jtbxsb",
       {"学校", "班级", "考号", "姓名", "科目", "前次名次", "本次名次", "名次变化", "前次T分",
        "本次T分", "T分变化"},
       {{"二中", "1", "20260151", "学生151", "总分", 20, 5, 15, 48.5, 61.2, 12.7},
        {"二中", "1", "20260152", "学生152", "总分", 3, 19, -16, 60.1, 44, -16.1}});
  const ReportSource source(store());
  const QList<QStringList> area = AllLines(Write(AreaReport(source, {}), "area.pdf"));
  // The school's 一档 line: 档次, 分数线, 学校, 参考人数, 上线人数, 上线率; NULL or empty cells leave no word.
  EXPECT_TRUE(HasLine(area, {"一档", "250", "一中", "145", "35", "24.14"}));
  EXPECT_TRUE(HasLine(
      area, {"一中", "总分", "260.5", "270.25", "1.5", "2", "1", "1", "140", "0.75", "55.71"}));
  const QList<QStringList> cls = AllLines(Write(ClassReport(source, "二中", "1"), "class.pdf"));
  // The class report of 二中 1 lists its students' progress rows.
  EXPECT_TRUE(HasLine(cls, {"20260151", "学生151", "20", "5", "15", "48.5", "61.2", "12.7"}));
  EXPECT_TRUE(HasLine(cls, {"20260152", "学生152", "3", "19", "-16", "60.1", "44", "-16.1"}));
}

}  // namespace
}  // namespace kv::test

/*
 * Renders charts from the analysed fixture store to files and checks the files. Each chart kind
 * except trend must draw a PNG of the asked size with some ink. The file extension picks SVG or
 * PDF. A target that cannot be written raises an error naming the path and leaves the folder
 * unchanged, and an injected write, sync or rename failure keeps the previous file. InkShare
 * measures how much of an image is drawn. ChartRenderTest runs Analyse in SetUp, so every test
 * reads filled result tables.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "charts/chart_fixture.h"
#include "charts/chart_view.h"
#include "support/faulty_file_ops.h"

namespace kv::test {
namespace {

// Share of pixels that are not plain white: a drawn chart has bars, axes and text.
double InkShare(const QImage& image) {
  qint64 ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // The colour must be exactly white to count as blank, so antialiased near-white edges count
      // as ink.
      if (image.pixelColor(x, y) != Qt::white) ++ink;
    }
  }
  // The width is widened to qint64 before multiplying so the pixel count cannot overflow int. For
  // a 640×400 image the divisor is 256000.
  return double(ink) / (qint64(image.width()) * image.height());
}

class ChartRenderTest : public ChartFixture {
 protected:
  void SetUp() override {
    ChartFixture::SetUp();
    Analyse();
  }
};

TEST_F(ChartRenderTest, EachKindDrawsAPictureOfTheAskedSize) {
  for (ChartKind kind : AllChartKinds()) {
    // The fixture fills result tables only; the trend needs scores and is drawn in tests/history.
    if (kind == ChartKind::Trend) continue;
    SCOPED_TRACE(ChartKindName(kind).toStdString());
    // Each kind saves to its own file, named after the kind, so one kind's output is never read as
    // another's.
    const QString path = TempPath(ChartKindName(kind) + QStringLiteral(".png"));
    SaveChart(
        ReadChart(store(), {kind, QStringLiteral("语文"), QStringLiteral("一中"), {}, {}, {}}),
        path, QSize(640, 400));
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(640, 400));
    // A share of 0.02 on 640×400 means more than 5120 non-white pixels; a blank or nearly blank
    // picture fails.
    EXPECT_GT(InkShare(image), 0.02);
  }
}

TEST_F(ChartRenderTest, SvgAndPdfFollowTheExtension) {
  const ChartContent content = ReadChart(store(), {ChartKind::Schools, {}, {}, {}, {}, {}});
  struct Case {
    QString name;
    QByteArray start;
  };
  // The extension is matched without regard to case, so "a.PDF" still produces a PDF.
  for (const Case& c : {Case{"a.svg", "<?xml"}, Case{"a.PDF", "%PDF"}}) {
    SaveChart(content, TempPath(c.name));
    QFile f(TempPath(c.name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name.toStdString();
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith(c.start)) << c.name.toStdString();
    EXPECT_GT(bytes.size(), 2000);
  }
  QFile svg(TempPath("a.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(svg.readAll());
  // SaveChart was called without a size here, so the viewBox shows the 1200×750 default.
  EXPECT_TRUE(text.contains(QStringLiteral("viewBox=\"0 0 1200 750\""))) << "default size";
  EXPECT_TRUE(text.contains(QStringLiteral("各校平均分")));
}

TEST_F(ChartRenderTest, ATargetThatCannotBeWrittenIsNamedAndLeavesNoFile) {
  const ChartContent content = ReadChart(store(), {ChartKind::Boxplot, {}, {}, {}, {}, {}});
  const QString missingFolder = TempPath(QStringLiteral("无此文件夹/图.png"));
  const QString wrongType = TempPath(QStringLiteral("图.bmp"));
  // Hidden files are listed too, so a leftover temporary file from a failed save would change the
  // listing.
  const QStringList before = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
  try {
    // An unsupported extension is rejected as a ChartError. A folder that does not exist fails
    // later, as a StoreError from the file layer.
    SaveChart(content, wrongType);
    ADD_FAILURE();
  } catch (const ChartError& e) {
    EXPECT_EQ(
        e.text(),
        QStringLiteral("无法保存图表“%1”：只能保存为 .png、.svg 或 .pdf 文件。").arg(wrongType));
  }
  try {
    SaveChart(content, missingFolder);
    ADD_FAILURE();
  } catch (const StoreError& e) {
    EXPECT_TRUE(e.text().startsWith(QStringLiteral("无法保存文件“%1”").arg(missingFolder)))
        << e.text().toStdString();
  }
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), before);
}

TEST_F(ChartRenderTest, AFailedWriteKeepsTheFileThatWasThere) {
  const QString path = TempPath(QStringLiteral("old.png"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  const QStringList before = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
  struct Case {
    FaultyFileOps::Op op;
    int error;
  };
  // Each case fails a different step of the save: the write (no space), the sync (I/O error) or
  // the rename (permission denied).
  for (const Case& c : {Case{FaultyFileOps::Op::Write, ENOSPC}, Case{FaultyFileOps::Op::Sync, EIO},
                        Case{FaultyFileOps::Op::Rename, EACCES}}) {
    // Set up to fail the chosen operation with the given errno; fired() then confirms the failure
    // was actually hit.
    FaultyFileOps ops(c.op, 1, c.error);
    EXPECT_THROW(SaveChart(ReadChart(store(), {}), path, QSize(300, 200), ops), StoreError);
    EXPECT_TRUE(ops.fired());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // The unchanged listing shows that no temporary file is left beside old.png.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), before);
  }
  // A size out of range is refused before anything is drawn.
  EXPECT_THROW(SaveChart(ReadChart(store(), {}), path, QSize(50, 50)), ChartError);
  // After all the failures, an ordinary save still replaces old.png with a real image.
  SaveChart(ReadChart(store(), {}), path, QSize(300, 200));
  EXPECT_EQ(QImage(path).size(), QSize(300, 200));
}

}  // namespace
}  // namespace kv::test

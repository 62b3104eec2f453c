// The sample the window starts with must stay byte for byte what it is: its
// trailing blanks and full-width indents are what the conversion of blanks
// is shown on, and an editor or formatter would quietly strip them.
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include "engine/sample.h"

using namespace Qt::StringLiterals;

namespace {

// Decodes kSampleSource as UTF-8; the cast is needed because the string view's size is unsigned.
QString SampleText() {
  return QString::fromUtf8(c2e::kSampleSource.data(),
                           static_cast<qsizetype>(c2e::kSampleSource.size()));
}

// Only the ASCII space and U+3000 count as blanks; a tab does not.
bool IsBlank(QChar c) { return c == u' ' || c == QChar(0x3000); }

// Counts blanks from the start; a line of blanks only is returned whole.
QString LeadingBlanks(const QString& line) {
  qsizetype n = 0;
  while (n < line.size() && IsBlank(line[n])) ++n;
  return line.left(n);
}

QString TrailingBlanks(const QString& line) {
  qsizetype n = 0;
  while (n < line.size() && IsBlank(line[line.size() - 1 - n])) ++n;
  return line.right(n);
}

}  // namespace

class SampleTest : public QObject {
  Q_OBJECT

 private slots:
  // The sample must be valid UTF-8 with exactly 16 CR LF pairs and no lone CR or LF, end in "}"
  // without a final break, hence 17 lines, and encode to 759 GBK bytes that decode back unchanged.
  void ShapeAndGbkSize() {
    const QString sample = SampleText();
    QVERIFY(!c2e::kSampleSource.empty());
    // Valid UTF-8: decoding loses nothing.
    QCOMPARE(sample.toUtf8(),
             QByteArray(c2e::kSampleSource.data(),
                        static_cast<qsizetype>(c2e::kSampleSource.size())));

    QCOMPARE(sample.count(u"\r\n"_s), 16);
    QCOMPARE(sample.count(u'\r'), 16);
    QCOMPARE(sample.count(u'\n'), 16);
    QVERIFY(sample.endsWith(u'}'));
    QCOMPARE(sample.split(u"\r\n"_s).size(), 17);

    QStringEncoder gbk("GBK");
    QVERIFY(gbk.isValid());
    const QByteArray encoded = gbk.encode(sample);
    QVERIFY(!gbk.hasError());
    QCOMPARE(encoded.size(), 759);
    QStringDecoder from_gbk("GBK");
    QCOMPARE(QString(from_gbk.decode(encoded)), sample);
  }

  // Line numbers are 1-based; an empty string means no blanks at that end.
  void LineBlanks_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("leading");
    QTest::addColumn<QString>("trailing");
    const QString none;
    const QString fw(QChar(0x3000));
    QTest::newRow("1 head") << 1 << none << none;
    QTest::newRow("2 {") << 2 << none << none;
    QTest::newRow("3") << 3 << none << none;
    QTest::newRow("4") << 4 << none << none;
    QTest::newRow("5") << 5 << none << none;
    QTest::newRow("6") << 6 << none << u"   "_s;
    QTest::newRow("7") << 7 << none << u" "_s;
    QTest::newRow("8") << 8 << u"  "_s << none;
    QTest::newRow("9") << 9 << none << u"  "_s;
    QTest::newRow("10") << 10 << u"  "_s << u" "_s;
    QTest::newRow("11") << 11 << u"  "_s << none;
    QTest::newRow("12 for") << 12 << fw.repeated(2) << u" "_s;
    QTest::newRow("13 {") << 13 << fw.repeated(3) << u" "_s;
    QTest::newRow("14 if") << 14 << fw.repeated(4) << u" "_s + fw;
    QTest::newRow("15 printf") << 15 << fw.repeated(4) << u" "_s;
    // The half-width space between the indent and "}" counts as indent.
    QTest::newRow("16 }") << 16 << fw.repeated(3) + u" "_s << u" "_s;
    QTest::newRow("17 }") << 17 << none << none;
  }

  void LineBlanks() {
    QFETCH(int, line);
    QFETCH(QString, leading);
    QFETCH(QString, trailing);
    const QStringList lines = SampleText().split(u"\r\n"_s);
    QCOMPARE(lines.size(), 17);
    const QString& text = lines[line - 1];
    QCOMPARE(LeadingBlanks(text), leading);
    QCOMPARE(TrailingBlanks(text), trailing);
  }

  // The last two lines are checked whole: three U+3000, a space, a brace and a space, then a bare
  // closing brace.
  void LineSixteenIsIndentSpaceBrace() {
    const QStringList lines = SampleText().split(u"\r\n"_s);
    QCOMPARE(lines[15], QString(3, QChar(0x3000)) + u" } "_s);
    QCOMPARE(lines[16], u"}"_s);
  }
};

// No QApplication is needed, since only strings and codecs are checked.
QTEST_APPLESS_MAIN(SampleTest)
#include "sample_test.moc"

// The window's text edge: what a box shows must reach the engine as the same
// characters in UTF-8 with CR LF, and engine text must come back unchanged.
#include <QPlainTextEdit>
#include <QTest>

#include <string>

#include "app/box_text.h"
#include "engine/sample.h"

Q_DECLARE_METATYPE(std::string)

using namespace Qt::StringLiterals;

namespace {

using c2e::app::WriteBoxText;

// ReadBoxText() as bytes, which QCOMPARE prints when they differ.
QByteArray ReadBytes(const QPlainTextEdit& box) {
  return QByteArray::fromStdString(c2e::app::ReadBoxText(box));
}

}  // namespace

class BoxTextTest : public QObject {
  Q_OBJECT

 private slots:
  void RoundTrip_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<int>("lines");
    QTest::newRow("empty") << std::string() << 1;
    QTest::newRow("one line") << std::string("int a;") << 1;
    QTest::newRow("final line break") << std::string("a;\r\n") << 2;
    QTest::newRow("only line breaks") << std::string("\r\n\r\n") << 3;
    // toPlainText() would turn the no-break space into a plain one.
    QTest::newRow("no-break space") << std::string("x\u00A0= 1;") << 1;
    QTest::newRow("full-width and trailing blanks")
        << std::string("\u3000\u3000for (k=1;k<5;k++) \r\n\u3000 } \u3000") << 2;
    QTest::newRow("tab and CJK")
        << std::string("\tfloat 长度 = 0; //单位化\r\n") << 2;
    QTest::newRow("sample") << std::string(c2e::kSampleSource) << 17;
  }

  void RoundTrip() {
    QFETCH(std::string, text);
    QFETCH(int, lines);
    QPlainTextEdit box;
    WriteBoxText(box, text);
    QCOMPARE(box.blockCount(), lines);
    QCOMPARE(ReadBytes(box), QByteArray::fromStdString(text));
  }

  void ReadsEveryKindOfLineBreakAsCrLf() {
    QPlainTextEdit box;
    // Shift+Enter puts a line separator inside the block; the user still
    // sees, and means, a new line.
    QTest::keyClicks(&box, u"a;"_s);
    QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&box, u"b;"_s);
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, u"c;"_s);
    QCOMPARE(ReadBytes(box), QByteArray("a;\r\nb;\r\nc;"));

    // Pasted text with lone CR or CR LF shows one line per break.
    box.setPlainText(u"d;\re;\r\nf;"_s);
    QCOMPARE(ReadBytes(box), QByteArray("d;\r\ne;\r\nf;"));
  }

  void WritesEngineLineBreaksAsBlocks() {
    QPlainTextEdit box;
    WriteBoxText(box, "x\r\ny");
    QCOMPARE(box.blockCount(), 2);
    QCOMPARE(box.toPlainText(), u"x\ny"_s);
  }
};

QTEST_MAIN(BoxTextTest)
#include "box_text_test.moc"

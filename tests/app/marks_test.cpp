// What a conversion left untranslated, as the window shows it: a soft
// full-width mark on each reported line of d2 and the reason as its tooltip.
// The marks sit over d2's text, never in it, never outlive that text, and
// at any time cover the lines around the view rather than every line.
#include <QFile>
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>

#include <map>
#include <memory>
#include <set>

#include "app/box_text.h"
#include "app/main_window.h"
#include "app/plain_text_box.h"
#include "app/window_layout.h"
#include "engine/diagnostics.h"
#include "engine/pipeline.h"
#include "engine/scratch.h"

using namespace Qt::StringLiterals;

// Block (0-based) to tooltip, for every marked line of a box.
using Notes = std::map<int, QString>;
Q_DECLARE_METATYPE(Notes)

namespace {

using c2e::app::PlainTextBox;

QByteArray ReadGolden(const QString& name) {
  QFile file(QStringLiteral(C2E_GOLDEN_DIR) + u'/' + name);
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(name));
  return file.readAll();
}

QString FromCrLf(QByteArrayView utf8) {
  return QString::fromUtf8(utf8).replace(u"\r\n"_s, u"\n"_s);
}

// What a box shows, in the engine's form, read without the window's code.
QByteArray ToCrLf(const QPlainTextEdit& box) {
  return box.toPlainText().replace(u'\n', u"\r\n"_s).toUtf8();
}

// The text a tooltip label shows, with any markup rendered away.
QString Rendered(const QString& tip) {
  QTextDocument document;
  if (Qt::mightBeRichText(tip)) {
    document.setHtml(tip);
  } else {
    document.setPlainText(tip);
  }
  return document.toPlainText();
}

// Waits out a tooltip from a test before, which hides with a delay.
bool NoToolTipShown() {
  QToolTip::hideText();
  return QTest::qWaitFor([] { return QToolTip::text().isEmpty(); });
}

// Points of a block's line in the viewport: near its left edge and at the far
// right, past the end of its text. The block is scrolled into view first.
QList<QPoint> PointsOnLine(QPlainTextEdit& box, int block) {
  QTextCursor cursor(box.document()->findBlockByNumber(block));
  box.setTextCursor(cursor);
  box.ensureCursorVisible();
  const QRect caret = box.cursorRect(cursor);
  return {caret.center(), QPoint(box.viewport()->width() - 3, caret.center().y())};
}

std::set<int> MarkedBlocks(const QPlainTextEdit& box) {
  std::set<int> blocks;
  for (const QTextEdit::ExtraSelection& mark : box.extraSelections())
    blocks.insert(mark.cursor.blockNumber());
  return blocks;
}

// A function of thousands of lines, three of every five left untranslated
// from the top on. LF, as in a box.
QString LargeSource(int repetitions) {
  return u"void f(float x)\n{\n"_s +
         u"x = x + 1;\ny = x - 1;\nfor (k=1;k<5;k++) {\nx = x * 2;\n}\n"_s.repeated(
             repetitions) +
         u"}"_s;
}

// The tooltip a resting mouse at a viewport point asks for; empty if none.
QString ToolTipAt(QPlainTextEdit& box, QPoint point) {
  QHelpEvent event(QEvent::ToolTip, point, box.viewport()->mapToGlobal(point));
  QCoreApplication::sendEvent(box.viewport(), &event);
  return QToolTip::text();
}

}  // namespace

class MarksTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(NoToolTipShown());
    scratch_ = std::make_unique<c2e::ScratchBuffers>();
    window_ = std::make_unique<c2e::app::MainWindow>(*scratch_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    d1_ = window_->findChild<QPlainTextEdit*>(u"d1"_s);
    d2_ = window_->findChild<PlainTextBox*>(u"d2"_s);
    button_ = window_->findChild<QPushButton*>(u"转换钮"_s);
    QVERIFY(d1_ && d2_ && button_);
  }

  void cleanup() {
    window_.reset();
    scratch_.reset();
  }

  void MarksWhatIsLeftUntranslated_data() {
    QTest::addColumn<QString>("source");  // LF, as typed; empty: the sample
    QTest::addColumn<Notes>("notes");
    QTest::newRow("sample")
        << QString()
        << Notes{{12, u"untranslated C type 'string'"_s},
                 {18, u"C control word 'for'"_s},
                 {20, u"C operator '++'"_s},
                 {21, u"C brace '}'"_s}};
    QTest::newRow("clean: scale.c") << FromCrLf(ReadGolden(u"scale.c"_s)) << Notes{};
    // Line 2 is a leftover of the head only because it lies in the header
    // part; line 4 has a piece outside ASCII.
    QTest::newRow("head leftover and compound")
        << u"void f(结构 p, float x)\n{\nx*=y*=2;\n}"_s
        << Notes{{1, u"untranslated parameter '结构'"_s},
                 {3, u"compound assignment '×='"_s}};
  }

  void MarksWhatIsLeftUntranslated() {
    QFETCH(QString, source);
    QFETCH(Notes, notes);
    if (!source.isEmpty()) d1_->setPlainText(source);
    QTest::mouseClick(button_, Qt::LeftButton);

    std::set<int> marked;
    for (const QTextEdit::ExtraSelection& mark : d2_->extraSelections()) {
      QVERIFY(!mark.cursor.hasSelection());
      QVERIFY(mark.format.property(QTextFormat::FullWidthSelection).toBool());
      QCOMPARE(mark.format.background().color(), QColor(0xff, 0xf3, 0xc4));
      QVERIFY2(marked.insert(mark.cursor.blockNumber()).second, "two marks on a line");
    }
    std::set<int> expected_marks;
    for (const auto& [block, note] : notes) expected_marks.insert(block);
    QCOMPARE(marked, expected_marks);

    // Unmarked lines first: a tip shown before would linger while it hides.
    // An unmarked line's tip says which conversion wrote d2.
    const QString result_tip = c2e::app::FromEngineText(
        c2e::app::ResultTip(c2e::app::ConversionKind::kDefault));
    for (const bool marked_pass : {false, true}) {
      for (int block = 0; block < d2_->blockCount(); ++block) {
        const auto note = notes.find(block);
        if ((note != notes.end()) != marked_pass) continue;
        const QString expected = marked_pass ? note->second : QString();
        for (const QPoint point : PointsOnLine(*d2_, block)) {
          QCOMPARE(d2_->NoteAt(point), expected);
          QCOMPARE(Rendered(ToolTipAt(*d2_, point)), marked_pass ? expected : result_tip);
        }
      }
    }
  }

  void TextStaysTheConversion() {
    QTest::mouseClick(button_, Qt::LeftButton);
    QVERIFY(!d2_->extraSelections().isEmpty());
    const QByteArray golden = ReadGolden(u"sample.e"_s);
    QCOMPARE(ToCrLf(*d2_), golden);
    QCOMPARE(QByteArray::fromStdString(c2e::app::ReadBoxText(*d2_)), golden);
    d2_->selectAll();
    QCOMPARE(d2_->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'),
             FromCrLf(golden));
  }

  void MarksLastOnlyAsLongAsTheirText_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("marks");
    QTest::newRow("next conversion, clean") << u"convert scale.c"_s << 0;
    QTest::newRow("same conversion again") << u"convert again"_s << 4;
    QTest::newRow("Ctrl+Return") << u"Ctrl+Return"_s << 4;
    QTest::newRow("line typed into d2") << u"type in d2"_s << 0;
    QTest::newRow("d2 undone") << u"undo in d2"_s << 0;
    QTest::newRow("d1 edited") << u"type in d1"_s << 4;
  }

  void MarksLastOnlyAsLongAsTheirText() {
    QFETCH(QString, change);
    QFETCH(int, marks);
    QTest::mouseClick(button_, Qt::LeftButton);
    QCOMPARE(d2_->extraSelections().size(), 4);
    const QPoint for_line = PointsOnLine(*d2_, 18).front();
    QCOMPARE(d2_->NoteAt(for_line), u"C control word 'for'"_s);

    if (change == u"convert scale.c"_s) {
      d1_->setPlainText(FromCrLf(ReadGolden(u"scale.c"_s)));
      QTest::mouseClick(button_, Qt::LeftButton);
    } else if (change == u"convert again"_s) {
      QTest::mouseClick(button_, Qt::LeftButton);
    } else if (change == u"Ctrl+Return"_s) {
      window_->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(window_.get()));
      d2_->setFocus();
      QTest::keyClick(d2_, Qt::Key_Return, Qt::ControlModifier);
    } else if (change == u"type in d2"_s || change == u"undo in d2"_s) {
      // A new first line: every old mark would sit one line too high.
      d2_->moveCursor(QTextCursor::Start);
      QTest::keyClick(d2_, Qt::Key_Return);
      if (change == u"undo in d2"_s) {
        d2_->undo();
        QCOMPARE(ToCrLf(*d2_), ReadGolden(u"sample.e"_s));
      }
    } else {
      d1_->moveCursor(QTextCursor::End);
      QTest::keyClicks(d1_, u" "_s);
    }

    QCOMPARE(d2_->extraSelections().size(), marks);
    const QPoint point = PointsOnLine(*d2_, 18).front();
    QCOMPARE(d2_->NoteAt(point).isEmpty(), marks == 0);
    QCOMPARE(ToolTipAt(*d2_, point) == u"C control word 'for'"_s, marks != 0);
  }

  // Only the lines around the view are marked, as many as the view needs
  // wherever it is scrolled to, while every reported line keeps its note.
  void MarksFollowTheView_data() {
    QTest::addColumn<double>("scrolled");  // share of the scroll range
    QTest::newRow("top") << 0.0;
    QTest::newRow("middle") << 0.5;
    QTest::newRow("end") << 1.0;
  }

  void MarksFollowTheView() {
    QFETCH(double, scrolled);
    const QString source = LargeSource(1000);
    d1_->setPlainText(source);
    QTest::mouseClick(button_, Qt::LeftButton);

    const QByteArray utf8 = source.toUtf8().replace("\n", "\r\n");
    c2e::ScratchBuffers scratch;
    const c2e::ConvertedSource converted = c2e::ConvertSource(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), scratch);
    const std::string e_text = converted.header + converted.body;
    QCOMPARE(ToCrLf(*d2_), QByteArray::fromStdString(e_text));
    Notes notes;
    for (const c2e::Finding& f : c2e::FindUntranslated(e_text, converted.header.size())) {
      notes[static_cast<int>(f.line) - 1] = c2e::app::FromEngineText(f.reason) + u" '"_s +
                                            c2e::app::FromEngineText(f.piece) + u'\'';
    }
    QCOMPARE(notes.size(), std::size_t{3000});

    QScrollBar* bar = d2_->verticalScrollBar();
    bar->setValue(bar->minimum() + static_cast<int>(scrolled * (bar->maximum() - bar->minimum())));
    d2_->viewport()->repaint();
    const int first = d2_->cursorForPosition(QPoint(0, 0)).blockNumber();
    const int last =
        d2_->cursorForPosition(QPoint(0, d2_->viewport()->height() - 1)).blockNumber();
    QVERIFY2(first > 0 || scrolled == 0.0, "not scrolled");

    const std::set<int> marked = MarkedBlocks(*d2_);
    QVERIFY2(marked.size() < notes.size() / 10, qPrintable(QString::number(marked.size())));
    int in_view = 0;
    for (const auto& [block, note] : notes) {
      if (block < first || block > last) continue;
      ++in_view;
      QVERIFY2(marked.contains(block), qPrintable(QString::number(block)));
      const QPoint point = d2_->cursorRect(QTextCursor(d2_->document()->findBlockByNumber(block)))
                               .center();
      QCOMPARE(Rendered(ToolTipAt(*d2_, point)), note);
    }
    QVERIFY(in_view > 0);
    for (const int block : marked) QVERIFY(notes.contains(block));
  }

  // The box on its own: where a note shows and how it is written.
  void NoteShowsOnItsLineOnly() {
    PlainTextBox box;
    box.resize(300, 200);
    box.setPlainText(u"a\nb"_s);
    box.SetLineNotes({{1, u"C brace '}'"_s}, {7, u"no such line"_s}});
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.extraSelections().size(), 1);
    const QPoint on_b = PointsOnLine(box, 1).front();
    QCOMPARE(box.NoteAt(on_b), u"C brace '}'"_s);
    // Below the last line cursorForPosition() still answers that line.
    const QPoint below(on_b.x(), box.viewport()->height() - 3);
    QCOMPARE(box.cursorForPosition(below).blockNumber(), 1);
    QCOMPARE(box.NoteAt(below), QString());
    QCOMPARE(ToolTipAt(box, below), QString());
  }

  void NoteShowsAsWritten_data() {
    QTest::addColumn<QString>("note");
    QTest::newRow("tag") << u"untranslated parameter '<b>x'"_s;
    QTest::newRow("entity") << u"untranslated parameter '&lt;'"_s;
    QTest::newRow("shifts") << u"C operator '<<'"_s;
  }

  void NoteShowsAsWritten() {
    QFETCH(QString, note);
    PlainTextBox box;
    box.resize(300, 200);
    box.setPlainText(u"a"_s);
    box.SetLineNotes({{0, note}});
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(Rendered(ToolTipAt(box, PointsOnLine(box, 0).front())), note);
  }

 private:
  std::unique_ptr<c2e::ScratchBuffers> scratch_;
  std::unique_ptr<c2e::app::MainWindow> window_;
  QPlainTextEdit* d1_ = nullptr;
  PlainTextBox* d2_ = nullptr;
  QPushButton* button_ = nullptr;
};

QTEST_MAIN(MarksTest)
#include "marks_test.moc"

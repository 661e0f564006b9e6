#include "platform/rules/Sentence.h"

#include <QTest>

// A reason from the system or a library, made a sentence so that a message
// can go on after it.
class SentenceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void asSentence_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("system's words") << "Permission denied"
                                        << "Permission denied.";
        QTest::newRow("already a sentence") << "It is a named pipe, not a regular file."
                                            << "It is a named pipe, not a regular file.";
        QTest::newRow("question") << "Try again?"
                                  << "Try again?";
        QTest::newRow("exclamation") << "Disk full!"
                                     << "Disk full!";
        QTest::newRow("ellipsis") << "Waiting…"
                                  << "Waiting…";
        QTest::newRow("white space around") << "  No space left on device \n"
                                            << "No space left on device.";
        QTest::newRow("ends in a quoted name") << "a file named “logo.png” appeared meanwhile"
                                               << "a file named “logo.png” appeared meanwhile.";
        QTest::newRow("full stop inside closing quotes") << "It said “stop.”"
                                                         << "It said “stop.”";
        QTest::newRow("full stop inside straight quotes") << "It said \"stop.\""
                                                          << "It said \"stop.\"";
        QTest::newRow("ends in brackets") << "the copy failed (error 5)"
                                          << "the copy failed (error 5).";
        QTest::newRow("full stop inside brackets") << "the copy failed (see above.)"
                                                   << "the copy failed (see above.)";
        QTest::newRow("a lone quotation mark") << "”"
                                               << "”.";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only white space") << " \t "
                                          << "";
    }

    void asSentence()
    {
        QFETCH(QString, reason);
        QFETCH(QString, sentence);
        QCOMPARE(::asSentence(reason), sentence);
    }
};

QTEST_GUILESS_MAIN(SentenceTest)
#include "tst_sentence.moc"

/*
 * Tests EditPermission against a real folder tree that is built afresh in a temporary directory
 * for each test. The tree holds a design folder with files, a sibling folder outside it, and
 * symbolic links that point inside, outside, through a folder, and to nothing. designFolderOf is
 * checked to return the innermost enclosing folder whose name component ends exactly in the design
 * suffix, or a null string. staysInDesign and whyReadOnly must agree for every link, and
 * linkTarget is compared by canonical path.
 */
#include "textview/rules/EditPermission.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Which shown files may be written back, and why not.
class EditPermissionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // QTest calls init before every test function, so replacing the pointer deletes the
        // previous temporary directory and each test starts from a fresh tree.
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        m_design = m_folder->filePath(QStringLiteral("Mine.svxDesign"));
        QVERIFY(QDir().mkpath(m_design + QStringLiteral("/images")));
        QVERIFY(QDir().mkpath(m_folder->filePath(QStringLiteral("outside"))));
        for (const QString &name : { m_design + "/main.css", m_design + "/images/a.png",
                 m_folder->filePath(QStringLiteral("outside/secret.txt")) }) {
            // Opening for writing creates each file empty, and it is closed when the QFile leaves
            // scope.
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(m_design + "/main.css", m_design + "/inside.css"));
        QVERIFY(QFile::link(m_folder->filePath(QStringLiteral("outside/secret.txt")), m_design + "/out.css"));
        // A path through this folder link, such as outFolder/secret.txt, lies inside the design by
        // its spelling but resolves outside it.
        QVERIFY(QFile::link(m_folder->filePath(QStringLiteral("outside")), m_design + "/outFolder"));
        // gone.css is never created, so this link dangles.
        QVERIFY(QFile::link(m_design + "/gone.css", m_design + "/dangling.css"));
    }

    void designFolder_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("design");
        QTest::newRow("a file") << "Mine.svxDesign/main.css"
                                << "Mine.svxDesign";
        QTest::newRow("deeper") << "Mine.svxDesign/images/a.png"
                                << "Mine.svxDesign";
        QTest::newRow("nested design") << "A.svxDesign/B.svxDesign/x.css"
                                       << "A.svxDesign/B.svxDesign";
        QTest::newRow("no design") << "outside/secret.txt"
                                   << "";
        // The suffix must end the name component, so a longer name that merely starts with it is
        // no design.
        QTest::newRow("name only looks alike") << "Mine.svxDesignX/main.css"
                                               << "";
    }

    void designFolder()
    {
        QFETCH(QString, relative);
        QFETCH(QString, design);
        // An empty design column expects a null QString; otherwise the expected path is absolute
        // under the temporary directory.
        const QString expected = design.isEmpty() ? QString() : m_folder->filePath(design);
        QCOMPARE(EditPermission::designFolderOf(m_folder->filePath(relative)), expected);
    }

    void links_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("stays");
        QTest::newRow("plain file") << "main.css" << true;
        QTest::newRow("link inside") << "inside.css" << true;
        QTest::newRow("link out") << "out.css" << false;
        QTest::newRow("through a folder link out") << "outFolder/secret.txt" << false;
        QTest::newRow("dangling link") << "dangling.css" << false;
    }

    void links()
    {
        QFETCH(QString, name);
        QFETCH(bool, stays);
        const QString path = m_design + QLatin1Char('/') + name;
        QCOMPARE(EditPermission::staysInDesign(path), stays);
        const QString why = EditPermission::whyReadOnly(path);
        // whyReadOnly is empty exactly when the path stays in the design.
        QCOMPARE(why.isEmpty(), stays);
        if (!stays)
            QVERIFY2(why.contains(QStringLiteral("outside the design")), qPrintable(why));
    }

    void linkTargetNamesWhereItLeads()
    {
        // Comparing canonical paths keeps the check independent of how linkTarget spells its
        // result, whether relative or through a linked temporary directory.
        QCOMPARE(QFileInfo(EditPermission::linkTarget(m_design + "/out.css")).canonicalFilePath(),
            QFileInfo(m_folder->filePath(QStringLiteral("outside/secret.txt"))).canonicalFilePath());
    }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_design;
};

QTEST_GUILESS_MAIN(EditPermissionTest)
#include "tst_editpermission.moc"

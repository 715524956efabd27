// The pipeline editor's description: functions added, removed, configured and
// merged into the user's file.

#include "MathGen.h"
#include "PipelineDescription.h"
#include "ScriptingTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace
{

// Catalogue entry that every test adds from: functions A, B and C, each with the functor "name()"
// and no parameters.
QJsonObject catalogueTemplate()
{
    const auto fn = [](const QString &name) {
        return QJsonObject{{"arg_name", name}, {"functor", name + "()"}, {"parameters", QJsonArray()}};
    };
    return QJsonObject{{"templateName", "pipe.tpt"}, {"arguments", QJsonArray{fn("A"), fn("B"), fn("C")}}};
}

// Adds each name in turn to an empty description, so a repeated name adds another copy at the next
// position.
QJsonObject withFunctions(const QStringList &names)
{
    QJsonObject d = PipelineDescription::empty();
    for (const QString &n : names)
        PipelineDescription::addArgument(d, catalogueTemplate(), n);
    return d;
}

} // namespace

class TestPipelineDescription : public QObject
{
    Q_OBJECT

private slots:
    void addingNumbersInOrder()
    {
        const QJsonObject d = withFunctions({"A", "B", "A"});
        // Positions follow the order of adding, and each copy of a repeated name keeps its own
        // position.
        QCOMPARE(functionPositions(d), QStringList({"A:0", "B:1", "A:2"}));
        QJsonObject unchanged = d;
        // A name missing from the catalogue is refused with false, and the description compares
        // equal to before.
        QVERIFY(!PipelineDescription::addArgument(unchanged, catalogueTemplate(), "Z"));
        QCOMPARE(unchanged, d);
    }

    // Removal closes the gaps, keeping the order: otherwise the generator,
    // which takes positions 0 .. n-1, would drop the later functions.
    void removingRenumbers_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("expected");
        // Every copy of the removed name goes; B moves from position 1 to 0.
        QTest::newRow("both copies of A") << QStringList{"A", "B", "A"} << "A" << QStringList{"B:0"};
        QTest::newRow("first of three") << QStringList{"A", "B", "C"} << "A" << QStringList{"B:0", "C:1"};
        QTest::newRow("middle") << QStringList{"A", "B", "C"} << "B" << QStringList{"A:0", "C:1"};
        // Removing a name that is not there changes nothing.
        QTest::newRow("absent") << QStringList{"A", "B"} << "C" << QStringList{"A:0", "B:1"};
    }

    void removingRenumbers()
    {
        QFETCH(QStringList, added);
        QFETCH(QString, removed);
        QFETCH(QStringList, expected);
        QJsonObject d = withFunctions(added);
        PipelineDescription::removeArgument(d, removed);
        QCOMPARE(functionPositions(d), expected);
        // Each remaining unconfigured functor ends in "()", so the count equals the number of
        // functions left, e.g. "B(),C()" gives 2 after A is removed.
        QCOMPARE(MathProgram::functorList(d.value("arguments").toArray()).count("()"), expected.size());
    }

    void removingKeepsPipelineOrderNotArrayOrder()
    {
        QJsonObject d = PipelineDescription::empty();
        QJsonArray arguments;
        // The array order (C, A, X, B) differs from the positions (3, 0, 1, 2). Removing X at
        // position 1 moves C from 3 to 2 and B from 2 to 1, leaves A at 0, and keeps the array
        // order.
        for (const auto &[name, pos] : {std::pair{"C", 3}, {"A", 0}, {"X", 1}, {"B", 2}})
            arguments.append(QJsonObject{{"arg_name", name}, {"pos", pos}});
        d.insert("arguments", arguments);
        PipelineDescription::removeArgument(d, "X");
        QCOMPARE(functionPositions(d), QStringList({"C:2", "A:0", "B:1"}));
    }

    // Configuring one copy of a function updates every copy, each in its place.
    void replacingKeepsEachPosition()
    {
        QJsonObject d = withFunctions({"A", "B", "A"});
        // The functor is changed on a copy of A's entry. Replacing by name then updates both
        // copies at positions 0 and 2.
        QJsonObject configured = findTemplateArgument("A", d);
        configured.insert("functor", "A(7)");
        PipelineDescription::replaceArgument(d, "A", configured);
        QCOMPARE(functionPositions(d), QStringList({"A:0", "B:1", "A:2"}));
        QCOMPARE(MathProgram::functorList(d.value("arguments").toArray()), QStringLiteral("A(7),B(),A(7)"));
    }

    void lookUpsTakeTheLastMatch()
    {
        // Two generators share one templateName. Names are listed once per generator, a look-up
        // returns the later one (v 2), and an unknown name gives an empty object.
        const QJsonObject catalogue{{"generators", QJsonArray{QJsonObject{{"templateName", "t"}, {"v", 1}},
                                                              QJsonObject{{"templateName", "t"}, {"v", 2}}}}};
        QCOMPARE(templateNames(catalogue), QStringList({"t", "t"}));
        QCOMPARE(findTemplate("t", catalogue).value("v").toInt(), 2);
        QVERIFY(findTemplate("u", catalogue).isEmpty());
        QCOMPARE(argumentNames(catalogueTemplate()), QStringList({"A", "B", "C"}));
    }

    void mergingIntoTheUserFile()
    {
        // No user file yet: the main template is named for it. The parse
        // failure shows in the script trace, off by default.
        QLoggingCategory::setFilterRules(QStringLiteral("veltranova.scripting.debug=true"));
        QTest::ignoreMessage(QtDebugMsg, "Parse failed");
        // With no user file, the read fails and the main template is returned instead. The
        // expected "Parse failed" debug line only appears because the filter rule above turns the
        // trace on.
        const QJsonObject fresh = readUserMathGen();
        QCOMPARE(fresh.value("templateName").toString(), QStringLiteral("math-template.tpt"));

        // An empty pipe name is merged as the pipeline "default".
        QJsonObject root = PipelineDescription::merged(fresh, withFunctions({"A"}), QString());
        QCOMPARE(root.value("generators").toArray().size(), 1);
        QCOMPARE(root.value("generators").toArray().at(0).toObject().value("pipeName").toString(),
                 QStringLiteral("default"));

        // A second merge under "p1" replaces the first rather than adding another generator. There
        // are two generators, default and p1, and p1 holds only C at position 0.
        root = PipelineDescription::merged(root, withFunctions({"B"}), "p1");
        root = PipelineDescription::merged(root, withFunctions({"C"}), "p1");
        const QJsonArray generators = root.value("generators").toArray();
        QCOMPARE(generators.size(), 2);
        QCOMPARE(functionPositions(generators.at(1).toObject()), QStringList({"C:0"}));

        QVERIFY(writeMathGen(root));
        // Reading the written file back finds p1 as it was merged.
        QCOMPARE(functionPositions(findUserPipeline("p1")), QStringList({"C:0"}));
    }
};

QTEST_GUILESS_MAIN(TestPipelineDescription)
#include "tst_pipelinedescription.moc"

// The pipeline description file and the engine program generated from it.

#include "MathGen.h"
#include "ScriptPaths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// The same string is used as name and as key. The key is the placeholder that the function text
// carries, and code holds %1 where the value goes.
QJsonObject parameter(const QString &type, const QJsonValue &value, const QString &code, const QString &key)
{
    return QJsonObject{{"name", key}, {"type", type}, {"value", value}, {"code", code}, {"key", key}};
}

// The function text serves both as functor and as arg_name. pos places it among its generator's
// arguments.
QJsonObject function(const QString &functor, int pos, const QJsonArray &parameters = {})
{
    return QJsonObject{{"arg_name", functor}, {"functor", functor}, {"pos", pos}, {"parameters", parameters}};
}

QJsonObject generator(const QString &name, const QString &templateName, const QJsonArray &arguments = {})
{
    return QJsonObject{{"pipeName", name}, {"templateName", templateName}, {"arguments", arguments}};
}

// The default main template name matches the file that initTestCase writes.
QJsonObject root(const QJsonArray &generators, const QString &main = QStringLiteral("main.tpt"))
{
    return QJsonObject{{"templateName", main}, {"generators", generators}};
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Gives false when the file can't be opened or the write comes up short.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestMathGen : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir templates;

    // A folder with a main template that shows the two placeholders plainly
    // and a one-line pipeline template.
    QString templateFolder() const { return templates.path() + QLatin1Char('/'); }

private slots:
    void initTestCase()
    {
        // The parse failures are checked through the script trace, off by default.
        QLoggingCategory::setFilterRules(QStringLiteral("veltranova.scripting.debug=true"));
        QVERIFY(templates.isValid());
        // The main template shows the dictionary inside D=[...] and the pipeline blocks after G:,
        // so generatesOneBlockPerPipeline can compare every byte.
        QVERIFY(writeFile(templateFolder() + "main.tpt", "D=[#pipeDictionnary#]\nG:#generators#"));
        QVERIFY(writeFile(templateFolder() + "pipe.tpt", "#pipeName#=(#pipes#)"));
    }

    void launcherArguments_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        // Backslashes become slashes. The folder keeps its trailing slash, and a path with no
        // folder gives "./".
        QTest::newRow("windows path") << "C:\\scripts\\demo.py"
                                      << "C:/scripts/"
                                      << "demo";
        QTest::newRow("extension test is case-sensitive") << "demo.PY"
                                                          << "./"
                                                          << "demo.PY";
        QTest::newRow("no extension") << "/data/run"
                                      << "/data/"
                                      << "run";
        QTest::newRow("empty path") << ""
                                    << "./"
                                    << "";
        // Only one trailing lowercase ".py" is removed.
        QTest::newRow("only the last .py goes") << "/a/b.py.py"
                                                << "/a/"
                                                << "b.py";
    }

    void launcherArguments()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QCOMPARE(ScriptPaths::launcherArguments(path), QStringList({"--scriptdir", folder, "--scriptname", name}));
    }

    void filledParameter_data()
    {
        QTest::addColumn<QJsonObject>("param");
        QTest::addColumn<QString>("filled");
        // Floats keep six significant digits in %g style, so 1234567 becomes 1.23457e+06.
        QTest::newRow("float, six digits") << parameter("float", 1234567, "scale=%1", "#s#") << "scale=1.23457e+06";
        QTest::newRow("float 0.5") << parameter("float", 0.5, "scale=%1", "#s#") << "scale=0.5";
        // Values that aren't numbers become 0, so their text never reaches the filled code.
        QTest::newRow("float given as text is 0") << parameter("float", "1);import os#", "v=%1", "#v#") << "v=0";
        QTest::newRow("int") << parameter("int", 7, "n=%1", "#n#") << "n=7";
        QTest::newRow("int given as text is 0") << parameter("int", "7; x", "n=%1", "#n#") << "n=0";
        QTest::newRow("bool true") << parameter("bool", true, "b=%1", "#b#") << "b=1";
        QTest::newRow("bool number 1") << parameter("bool", 1, "b=%1", "#b#") << "b=1";
        QTest::newRow("bool false") << parameter("bool", false, "b=%1", "#b#") << "b=0";
        QTest::newRow("bool number 0") << parameter("bool", 0, "b=%1", "#b#") << "b=0";
        // Quotes, backslash and line break get backslash escapes, so a'b"c\d, a line break and e
        // come out as a\'b\"c\\d\ne inside the literal.
        QTest::newRow("str escaped") << parameter("str", "a'b\"c\\d\ne", "m='%1'", "#m#") << "m='a\\'b\\\"c\\\\d\\ne'";
    }

    void filledParameter()
    {
        QFETCH(QJsonObject, param);
        QFETCH(QString, filled);
        QCOMPARE(MathProgram::filledParameter(param).value_or("<none>"), filled);
    }

    void unknownTypeReplacesNothing()
    {
        const QJsonObject f = function("f(#x#)", 0, {parameter("list", 3, "x=%1", "#x#")});
        // For a type it doesn't know, expandFunctor leaves the #x# placeholder in the function
        // text.
        QCOMPARE(MathProgram::expandFunctor(f), QStringLiteral("f(#x#)"));
    }

    // The value must stay a string whatever it holds, for either quote the
    // catalogue's code uses: Python itself reads the filled text back.
    void stringValueStaysAString_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("single quotes") << "'%1'";
        QTest::newRow("double quotes") << "\"%1\"";
    }

    void stringValueStaysAString()
    {
        QFETCH(QString, code);
        // The value mixes both quote kinds, a backslash, line break, CR, tab, a control byte, an
        // accented letter and a non-BMP character, around text that would call os if it got out of
        // the literal.
        const QString value = QString::fromUtf8("x' + __import__('os').getcwd() + '\"\\\n\r\t\x01 é 𝄞");
        const QString literal = *MathProgram::filledParameter(parameter("str", value, code, "#v#"));
        // Python writes the literal's value out as UTF-8 bytes. Equal output shows that the
        // literal evaluates to exactly the value given.
        const QString program = "import sys\nsys.stdout.buffer.write((" + literal + ").encode('utf-8'))\n";
        QProcess python;
        python.start("/usr/bin/python3", {"-c", program});
        QVERIFY(python.waitForFinished(10000));
        QCOMPARE(python.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()), value);
    }

    void functorsTakeTheirPositions()
    {
        const QJsonArray arguments{function("f(a)", 2), function("g()", 0), function("h()", 1)};
        // Positions 2, 0 and 1 put the text in the order g, h, f, joined by commas with no spaces.
        QCOMPARE(MathProgram::functorList(arguments), QStringLiteral("g(),h(),f(a)"));
        // A position beyond the count, or negative, drops out.
        const QJsonArray gaps{function("f()", 0), function("g()", 5), function("h()", -1)};
        // With three functions the only valid positions are 0 to 2, so 5 and -1 are left out and
        // only f() remains.
        QCOMPARE(MathProgram::functorList(gaps), QStringLiteral("f()"));
    }

    void dictionaryText()
    {
        // Each name appears as a quoted string and then as a bare name. An empty list gives an
        // empty string.
        QCOMPARE(MathProgram::dictionaryText({"p1", "p2"}), QStringLiteral("[\"p1\",p1],[\"p2\",p2]"));
        QCOMPARE(MathProgram::dictionaryText({}), QString());
    }

    void generatesOneBlockPerPipeline()
    {
        const QJsonObject description = root(
            {generator("p1", "pipe.tpt", {function("f()", 0)}), generator("p2", "pipe.tpt", {function("g()", 0)})});
        const std::optional<QByteArray> program = MathProgram::generate(description, templateFolder());
        QVERIFY(program);
        // #pipeName# takes the name and #pipes# the function list. Each block is followed by CR
        // LF, and the blocks are put in place of #generators# in generator order.
        QCOMPARE(*program, QByteArray("D=[[\"p1\",p1],[\"p2\",p2]]\nG:p1=(f())\r\np2=(g())\r\n"));
    }

    // Names and template names come from a file the user can edit: only an
    // identifier becomes a Python name, only a bare file name is opened.
    void refusedGeneratorsAreSkipped_data()
    {
        QTest::addColumn<QJsonObject>("refused");
        QTest::newRow("name with code") << generator("x=1;import os;y", "pipe.tpt");
        QTest::newRow("keyword") << generator("lambda", "pipe.tpt");
        QTest::newRow("starts with a digit") << generator("1abc", "pipe.tpt");
        QTest::newRow("template in a parent folder") << generator("p9", "../pipe.tpt");
        QTest::newRow("absolute template") << generator("p9", "/etc/passwd");
        QTest::newRow("missing template") << generator("p9", "absent.tpt");
    }

    void refusedGeneratorsAreSkipped()
    {
        QFETCH(QJsonObject, refused);
        // Each refused row has to log a warning with this prefix, or the ignoreMessage left
        // unmatched fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[InternalPython\\].*"));
        const std::optional<QByteArray> program =
            MathProgram::generate(root({refused, generator("ok1", "pipe.tpt")}), templateFolder());
        QVERIFY(program);
        // The refused generator appears neither in the dictionary nor in the blocks. ok1 has no
        // arguments, so its block is "()".
        QCOMPARE(*program, QByteArray("D=[[\"ok1\",ok1]]\nG:ok1=()\r\n"));
    }

    void missingMainTemplateGivesNothing_data()
    {
        QTest::addColumn<QString>("main");
        QTest::newRow("missing") << "absent.tpt";
        QTest::newRow("empty name") << "";
        QTest::newRow("not a bare name") << "../main.tpt";
    }

    void missingMainTemplateGivesNothing()
    {
        QFETCH(QString, main);
        // Only a name holding a slash is expected to log the refusal warning.
        if (main.contains('/'))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("main template name refused"));
        QVERIFY(!MathProgram::generate(root({generator("p1", "pipe.tpt")}, main), templateFolder()));
    }

    void userFileRoundTrip()
    {
        // Reading before the file exists logs "Parse failed" and gives an empty object.
        QTest::ignoreMessage(QtDebugMsg, "Parse failed");
        QVERIFY(readMathGen().isEmpty()); // no file yet
        const QJsonObject description =
            root({generator("p1", "pipe.tpt"), generator("p2", "pipe.tpt"), generator("p1", "other.tpt")});
        QVERIFY(writeMathGen(description));
        QCOMPARE(readMathGen(), description);
        QCOMPARE(pipelineNames(), QStringList({"p1", "p2", "p1"}));

        // Removing p1 takes out both generators with that name, and the root's templateName stays.
        QVERIFY(removeMathGenPipeline("p1"));
        QCOMPARE(pipelineNames(), QStringList({"p2"}));
        QCOMPARE(readMathGen().value("templateName").toString(), QStringLiteral("main.tpt"));
    }

    void brokenFileLogsParseFailed()
    {
        // Truncated JSON, so parsing has to fail.
        QVERIFY(writeFile(mathGenPath(), "{\"generators\": ["));
        QTest::ignoreMessage(QtDebugMsg, "Parse failed");
        QVERIFY(loadJsonDocument(mathGenPath()).isNull());
        // Leaves no user file behind for later runs, since userFileRoundTrip starts by expecting
        // none.
        QFile::remove(mathGenPath());
    }

    // The catalogue shipped with the program: every function evaluates, runs
    // and keeps x and y of one length.
    void shippedCatalogueRuns()
    {
        // VN_RUNTIME_PYTHON_DIR comes from the build, so the real catalogue shipped with the
        // program is what gets checked.
        const QString folder = QStringLiteral(VN_RUNTIME_PYTHON_DIR) + "/internal/";
        const QJsonObject catalogue = loadJsonDocument(folder + "math-gen.json").object();
        const QJsonArray templates = catalogue.value("generators").toArray();
        QVERIFY(!templates.isEmpty());
        QJsonArray generators;
        QStringList names;
        for (const QJsonValue &t : templates) {
            const QJsonArray functions = t.toObject().value("arguments").toArray();
            QVERIFY(functions.size() >= 6);
            for (int i = 0; i < functions.size(); ++i) {
                QJsonObject f = functions.at(i).toObject();
                // Each generator holds this single function, so position 0 is its only valid
                // place.
                f.insert("pos", 0);
                // The names f0, f1 and so on count across all templates, so each one is unique and
                // a valid identifier.
                const QString name = QStringLiteral("f%1").arg(names.size());
                names << name;
                generators.append(generator(name, t.toObject().value("templateName").toString(), {f}));
            }
        }
        QTemporaryDir out;
        const std::optional<QByteArray> program =
            MathProgram::generate(root(generators, catalogue.value("templateName").toString()), folder);
        QVERIFY(program);
        QVERIFY(writeFile(out.path() + "/internalMath.py", *program));
        // The generated module's folder and the catalogue folder go first on sys.path. Each
        // pipeline runs on 200 points of a peak with a slope, must return equal non-zero lengths
        // and finite y, and the script then prints the pipeline count.
        const QString check = "import sys\nsys.path[:0] = [sys.argv[1], sys.argv[2]]\nimport numpy as np\n"
                              "import internalMath as m\n"
                              "x = np.linspace(400, 800, 200)\ny = np.exp(-((x - 600) / 20) ** 2) + 0.001 * x\n"
                              "for name, p in m.PIPELINES.items():\n"
                              "    ox, oy = p(x, y)\n"
                              "    assert len(ox) == len(oy) > 0, name\n"
                              "    assert np.all(np.isfinite(oy)), name\n"
                              "print(len(m.PIPELINES))\n";
        QProcess python;
        python.setProcessChannelMode(QProcess::MergedChannels);
        // -B keeps Python from writing bytecode files. The merged channels put any traceback into
        // the failure message.
        python.start("/usr/bin/python3", {"-B", "-c", check, out.path(), folder});
        QVERIFY(python.waitForFinished(20000));
        const QByteArray output = python.readAll();
        QVERIFY2(python.exitCode() == 0, output.constData());
        // The count has to equal the functions generated, so no function of the catalogue was
        // refused.
        QCOMPARE(output.trimmed().toInt(), names.size());
    }
};

QTEST_GUILESS_MAIN(TestMathGen)
#include "tst_mathgen.moc"

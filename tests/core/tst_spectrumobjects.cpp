/*
 * Tests how spectrum objects and the SpObjectContainer that holds them keep each other consistent.
 * Each object registers on construction or through attachToContainer. It goes into the objects
 * list in creation order and into one per-type list chosen by its type code, and it leaves both on
 * deletion; the container deletes whatever is still registered when it goes. A global reference is
 * taken by spectra created after it and, through setGlobal, by existing ones. Copies, assignment
 * and copyDataFrom carry data without touching registration, and the graph renamer is shared state
 * that is cleared after every test function.
 */
#include "COperation.h"
#include "SpObjectContainer.h"
#include "SpectrumObjects.h"

#include <QtTest>

#include <memory>

using namespace Spectrum;

// Declares QCPGraph * as an opaque pointer meta-type, so it can serve as a QTest data column and
// be read back with QFETCH; the pointee is never inspected.
Q_DECLARE_OPAQUE_POINTER(QCPGraph *)
Q_DECLARE_METATYPE(QCPGraph *)

namespace
{

// Graphs are only compared by address in core, so any distinct value will do.
QCPGraph *fakeGraph(int n)
{
    // Each n gives a different, non-null address, so these never collide with each other or with
    // the null-graph rows; the result must never be dereferenced.
    return reinterpret_cast<QCPGraph *>(quintptr(0x1000 + 0x10 * n));
}

// An object with a type code outside 0..2, as a module's own subclass may have.
class OddObject : public SpectrumBaseObject
{
public:
    // Passes type code 7, so the container lists it among all objects but in none of the spectra,
    // references or math lists, and it logs the invalid type on registration and on removal.
    explicit OddObject(SpObjectContainer *c) : SpectrumBaseObject(7, c) {}
};

// Records every destruction, to prove that each object is deleted once.
template <class Base> class Tracked : public Base
{
public:
    using Base::Base;
    // Records the same address the test got from new, so the lists below compare objects by
    // identity.
    ~Tracked() override { destroyed.append(this); }
    // There is one static list per instantiation. It survives between test functions and data
    // rows, so each user clears it before relying on it.
    static QList<const void *> destroyed;
};
template <class Base> QList<const void *> Tracked<Base>::destroyed;

} // namespace

class TstSpectrumObjects : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Clears the renamer after every test function. setNameRenamesGraph installs one that captures
    // a local list by reference, and that capture would dangle for any later setName.
    void cleanup() { setGraphRenamer({}); }

    void newSpectrumTakesGlobalReference()
    {
        SpObjectContainer c;
        auto *before = new SpectrumObject(&c);
        QVERIFY(!before->reference && !before->globalReference);

        // Constructing a global reference stores the flag without propagating it.
        auto *global = new SpReferenceObject(&c, true);
        QVERIFY(global->isGlobal);
        QCOMPARE(c.globalReference(), global);
        QVERIFY(!before->reference && !before->globalReference);

        auto *after = new SpectrumObject(&c);
        QCOMPARE(after->reference, global);
        QCOMPARE(after->globalReference, global);

        // Without a container there is no global reference to take, so every link stays null.
        const SpectrumObject freeStanding;
        QVERIFY(!freeStanding.container && !freeStanding.reference && !freeStanding.globalReference);
    }

    // Fixture: current global reference g (empty, as a fresh one is), a
    // second reference "other", and three spectra: one without reference,
    // one on the empty global one and one with an own reference holding data.
    void setGlobal_data()
    {
        QTest::addColumn<bool>("onCurrent");
        QTest::addColumn<bool>("isGlobal");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("targetFlag");
        QTest::addColumn<bool>("currentFlag");
        QTest::addColumn<bool>("propagated");

        // Row 1 shows that, while a global reference exists, another can be switched on only with
        // force. Row 2 forces it, yet the current one keeps its own flag; the spectra without a
        // reference or on the old empty global reference move to other, while the one with its own
        // reference keeps it.
        QTest::newRow("other on, no force: refused") << false << true << false << false << true << false;
        QTest::newRow("other on, force") << false << true << true << true << true << true;
        QTest::newRow("other off, force") << false << false << true << false << true << false;
        // Switching the current one off also needs force, and even when forced it only clears the
        // flag: no spectrum is relinked, so propagated stays false.
        QTest::newRow("current off, no force: refused") << true << false << false << true << true << false;
        QTest::newRow("current off, force: links stay") << true << false << true << false << false << false;
    }
    void setGlobal()
    {
        QFETCH(bool, onCurrent);
        QFETCH(bool, isGlobal);
        QFETCH(bool, force);
        QFETCH(bool, targetFlag);
        QFETCH(bool, currentFlag);
        QFETCH(bool, propagated);

        SpObjectContainer c;
        // Created first and global, so every spectrum made below starts with current as both its
        // reference and its global reference.
        auto *current = new SpReferenceObject(&c, true);
        auto *other = new SpReferenceObject(&c, false);
        auto *own = new SpReferenceObject(&c, false);
        own->processedX = {1.0, 2.0};
        auto *noRef = new SpectrumObject(&c);
        // Clears only the reference; the global reference stays current, as the refused rows
        // check.
        noRef->setReference(nullptr);
        auto *onEmpty = new SpectrumObject(&c);
        auto *withOwn = new SpectrumObject(&c);
        withOwn->setReference(own);

        SpReferenceObject *target = onCurrent ? current : other;
        target->setGlobal(isGlobal, force);

        QCOMPARE(target->isGlobal, targetFlag);
        QCOMPARE(current->isGlobal, currentFlag);
        // The global-reference link moves only after a successful forced switch on; in every other
        // row it stays current.
        SpectrumBaseObject *expectedGlobal = propagated ? other : current;
        QCOMPARE(noRef->globalReference, expectedGlobal);
        QCOMPARE(onEmpty->globalReference, expectedGlobal);
        QCOMPARE(withOwn->globalReference, expectedGlobal);
        // The spectrum without a reference takes other as its reference only when propagated, and
        // the one whose reference holds data keeps own in every row.
        QCOMPARE(noRef->reference, propagated ? other : nullptr);
        QCOMPARE(onEmpty->reference, expectedGlobal);
        QCOMPARE(withOwn->reference, own);
    }

    void setGlobalWithoutGlobalOrContainer()
    {
        SpObjectContainer c;
        auto *ref = new SpReferenceObject(&c, false);
        auto *s = new SpectrumObject(&c);
        // With no global reference in the container, switching on needs no force, and the already
        // existing spectrum s is relinked to ref.
        ref->setGlobal(true, false);
        QVERIFY(ref->isGlobal);
        QCOMPARE(c.globalReference(), ref);
        QCOMPARE(s->reference, ref);
        QCOMPARE(s->globalReference, ref);

        SpReferenceObject loose;
        loose.setGlobal(true, false);
        QVERIFY(loose.isGlobal);
    }

    void setGlobalReferenceNull()
    {
        SpObjectContainer c;
        auto *global = new SpReferenceObject(&c, true);
        auto *own = new SpReferenceObject(&c, false);
        own->processedX = {1.0};
        auto *onGlobal = new SpectrumObject(&c);
        auto *withOwn = new SpectrumObject(&c);
        withOwn->setReference(own);
        QCOMPARE(onGlobal->reference, global);

        // onGlobal's reference was the global one, so both of its links clear; withOwn loses only
        // its global link and keeps own.
        onGlobal->setGlobalReference(nullptr);
        withOwn->setGlobalReference(nullptr);
        QVERIFY(!onGlobal->reference && !onGlobal->globalReference);
        QCOMPARE(withOwn->reference, own);
        QVERIFY(!withOwn->globalReference);
    }

    void deletionDetaches()
    {
        SpObjectContainer c;
        auto *s1 = new SpectrumObject(&c);
        auto *r = new SpReferenceObject(&c, false);
        auto *m = new SpectrumMathObject(&c);
        auto *s2 = new SpectrumObject(&c);
        QCOMPARE(c.count(), 4);
        // objects keeps creation order across all types, while spectra holds only the two
        // SpectrumObject instances.
        QCOMPARE(c.objects, (QList<SpectrumBaseObject *>{s1, r, m, s2}));
        QCOMPARE(c.spectra, (QList<SpectrumBaseObject *>{s1, s2}));

        delete s1;
        QCOMPARE(c.count(), 3);
        QCOMPARE(c.objects, (QList<SpectrumBaseObject *>{r, m, s2}));
        QCOMPARE(c.spectra, QList<SpectrumBaseObject *>{s2});
        delete r;
        QVERIFY(c.references.isEmpty());
        delete m;
        QVERIFY(c.mathObjects.isEmpty());
        QCOMPARE(c.objects, QList<SpectrumBaseObject *>{s2});
    }

    void attachLater()
    {
        SpObjectContainer c;
        // Built without a container, it is in no list until attachToContainer sets its guarded
        // container pointer and registers it by type.
        auto *s = new SpectrumMathObject;
        QCOMPARE(c.count(), 0);
        s->attachToContainer(&c);
        QCOMPARE(s->container.data(), &c);
        QCOMPARE(c.mathObjects, QList<SpectrumBaseObject *>{s});
        QCOMPARE(c.count(), 1);
    }

    void finders()
    {
        SpObjectContainer c;
        auto *ref = new SpReferenceObject(&c, false);
        ref->name = QStringLiteral("Capture");
        ref->graph = fakeGraph(1);
        auto *spectrum = new SpectrumObject(&c);
        spectrum->name = QStringLiteral("Capture");
        spectrum->graph = fakeGraph(2);
        auto *math = new SpectrumMathObject(&c);
        math->name = QStringLiteral("Capture+Ref");
        math->graph = fakeGraph(3);
        auto *graphless = new SpectrumObject(&c);
        graphless->name = QStringLiteral("scratch");

        // ref and spectrum share the name, and findByName returns the one created first. The match
        // is case-sensitive, as the lowercase lookup shows.
        QCOMPARE(c.findByName(QStringLiteral("Capture")), ref);
        QCOMPARE(c.findSpectrumByName(QStringLiteral("Capture")), spectrum);
        QVERIFY(!c.findByName(QStringLiteral("capture")));
        QVERIFY(c.containsName(QStringLiteral("Capture+Ref")));
        QVERIFY(!c.containsName(QStringLiteral("Nothing")));

        QCOMPARE(c.findByGraph(fakeGraph(2)), spectrum);
        QCOMPARE(c.findReferenceByGraph(fakeGraph(1)), ref);
        // Type-restricted finders return null for a graph owned by an object of another type.
        QVERIFY(!c.findReferenceByGraph(fakeGraph(2)));
        QCOMPARE(c.findSpectrumByGraph(fakeGraph(2)), spectrum);
        QVERIFY(!c.findSpectrumByGraph(fakeGraph(3)));
        QCOMPARE(c.findMathByGraph(fakeGraph(3)), math);

        // findReference returns its argument only when that argument is a reference. No reference
        // here was created as global, so globalReference is null.
        QCOMPARE(c.findReference(ref), ref);
        QVERIFY(!c.findReference(spectrum));
        QVERIFY(!c.globalReference());

        // A null graph never matches the objects that have no graph.
        QVERIFY(!c.findByGraph(nullptr));
        QVERIFY(!c.findSpectrumByGraph(nullptr));
    }

    void uniqueName_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<int>("except"); // index into names, -1 for none
        QTest::addColumn<QString>("given");
        // Suffixes start at (2) and take the first number not yet used. Names compare
        // case-sensitively, and the excepted object's own name counts as free, so asking for its
        // current name gives it back unchanged.
        QTest::newRow("free") << QStringList{"A"} << "B" << -1 << "B";
        QTest::newRow("taken") << QStringList{"A"} << "A" << -1 << "A (2)";
        QTest::newRow("next free suffix") << QStringList{"A", "A (2)", "A (3)"} << "A" << -1 << "A (4)";
        QTest::newRow("taken by a reference") << QStringList{"Reference_A"} << "Reference_A" << -1 << "Reference_A (2)";
        QTest::newRow("letter case differs") << QStringList{"a"} << "A" << -1 << "A";
        QTest::newRow("its own name") << QStringList{"A", "B"} << "A" << 0 << "A";
        QTest::newRow("another's name") << QStringList{"A", "B"} << "B" << 0 << "B (2)";
    }

    void uniqueName()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, wanted);
        QFETCH(int, except);
        QFETCH(QString, given);
        SpObjectContainer c;
        QList<SpectrumBaseObject *> objects;
        for (const QString &name : names) {
            SpectrumBaseObject *o = name.startsWith(QLatin1String("Reference_"))
                                        ? static_cast<SpectrumBaseObject *>(new SpReferenceObject(&c, false))
                                        : new SpectrumObject(&c);
            o->name = name;
            objects << o;
        }
        // In the row "another's name", object A may not take B, which the second object holds, so
        // it gets "B (2)".
        QCOMPARE(c.uniqueName(wanted, except >= 0 ? objects[except] : nullptr), given);
    }

    void graphType_data()
    {
        QTest::addColumn<QCPGraph *>("graph");
        QTest::addColumn<int>("type");
        QTest::newRow("spectrum") << fakeGraph(1) << 0;
        QTest::newRow("reference") << fakeGraph(2) << 1;
        QTest::newRow("math") << fakeGraph(3) << 2;
        // A graph that no object holds and the null graph both give -1, even though a graphless
        // spectrum exists.
        QTest::newRow("unknown graph") << fakeGraph(9) << -1;
        QTest::newRow("no graph") << static_cast<QCPGraph *>(nullptr) << -1;
    }
    void graphType()
    {
        QFETCH(QCPGraph *, graph);
        QFETCH(int, type);
        SpObjectContainer c;
        (new SpectrumObject(&c))->graph = fakeGraph(1);
        (new SpReferenceObject(&c, false))->graph = fakeGraph(2);
        (new SpectrumMathObject(&c))->graph = fakeGraph(3);
        new SpectrumObject(&c); // without a graph
        QCOMPARE(c.graphType(graph), type);
    }

    void invalidTypeIsLogged()
    {
        SpObjectContainer c;
        auto *s = new SpectrumObject(&c);
        // ignoreMessage also requires the message: the test fails if registering the odd object
        // does not log it.
        QTest::ignoreMessage(QtDebugMsg, "[SPECTRUMOBJ] Invalid type");
        auto *odd = new OddObject(&c);
        QCOMPARE(c.objects, (QList<SpectrumBaseObject *>{s, odd}));
        QCOMPARE(c.spectra, QList<SpectrumBaseObject *>{s});
        QVERIFY(c.references.isEmpty() && c.mathObjects.isEmpty());

        // Removal logs the same message, yet it still takes the object out of objects and leaves
        // spectra as it was.
        QTest::ignoreMessage(QtDebugMsg, "[SPECTRUMOBJ] Invalid type");
        delete odd;
        QCOMPARE(c.objects, QList<SpectrumBaseObject *>{s});
        QCOMPARE(c.spectra, QList<SpectrumBaseObject *>{s});
    }

    void containerDeletesEachObjectOnce()
    {
        Tracked<SpectrumObject>::destroyed.clear();
        Tracked<SpReferenceObject>::destroyed.clear();
        Tracked<SpectrumMathObject>::destroyed.clear();

        auto *c = new SpObjectContainer;
        auto *s1 = new Tracked<SpectrumObject>(c);
        auto *r = new Tracked<SpReferenceObject>(c, true);
        auto *m = new Tracked<SpectrumMathObject>(c);
        // operation is held by unique_ptr, so the container's deletion of m also destroys that
        // operation.
        m->operation = std::make_unique<COperation>();
        auto *s2 = new Tracked<SpectrumObject>(c);
        delete s1;
        // s1 was deleted by hand before the container. Clearing its record leaves only the
        // container's own deletions, so the checks below show each survivor deleted once and s1
        // not deleted again.
        Tracked<SpectrumObject>::destroyed.clear();

        delete c;
        QCOMPARE(Tracked<SpectrumObject>::destroyed, QList<const void *>{s2});
        QCOMPARE(Tracked<SpReferenceObject>::destroyed, QList<const void *>{r});
        QCOMPARE(Tracked<SpectrumMathObject>::destroyed, QList<const void *>{m});
    }

    void copyIsNotInTheLists()
    {
        SpObjectContainer c;
        auto *first = new SpectrumObject(&c);
        auto *original = new SpectrumMathObject(&c);
        original->name = QStringLiteral("d/dx[Capture]");
        original->graph = fakeGraph(4);
        original->processedY = {1.0, 2.0};
        original->operation = std::make_unique<COperation>();
        original->operation->name = original->name;
        original->operation->kind = COperation::Derivative;
        {
            // The copy keeps the container pointer, type, graph and data, and it gets its own
            // duplicate of the operation. It is not registered, though: count stays 2.
            const SpectrumMathObject copy(*original);
            QCOMPARE(copy.container.data(), &c);
            QCOMPARE(copy.type, int(TypeMath));
            QCOMPARE(copy.graph, fakeGraph(4));
            QCOMPARE(copy.processedY, original->processedY);
            QVERIFY(copy.operation && copy.operation.get() != original->operation.get());
            QCOMPARE(copy.operation->name, original->operation->name);
            QCOMPARE(copy.operation->kind, int(COperation::Derivative));
            QCOMPARE(c.count(), 2);
        }
        // The copy's destruction removed neither itself nor anything else.
        QCOMPARE(c.objects, (QList<SpectrumBaseObject *>{first, original}));
        QCOMPARE(c.mathObjects, QList<SpectrumBaseObject *>{original});
        QCOMPARE(c.findMathByGraph(fakeGraph(4)), original);
    }

    void copyOutlivesContainer()
    {
        auto *c = new SpObjectContainer;
        auto *original = new SpectrumObject(c);
        original->operation = std::make_unique<COperation>();
        // The copy points to c but is not in c's lists, so deleting c does not delete it.
        auto copy = std::make_unique<SpectrumObject>(*original);
        QCOMPARE(copy->container.data(), c);

        // Deletes the original along with the container; the copy's guarded pointer turns null.
        delete c;
        QVERIFY(copy->container.isNull());
        QVERIFY(copy->operation); // its own duplicate survives the original
        copy.reset();
    }

    void assignmentKeepsPlaceInContainer()
    {
        SpObjectContainer c;
        auto *attached = new SpectrumObject(&c);
        SpectrumObject loose;
        loose.name = QStringLiteral("loose");
        loose.graph = fakeGraph(5);
        loose.sourceX = {3.0};

        *attached = loose;
        QCOMPARE(attached->name, QStringLiteral("loose"));
        QCOMPARE(attached->sourceX, loose.sourceX);
        QCOMPARE(attached->graph, fakeGraph(5));
        QCOMPARE(attached->container.data(), &c);
        QCOMPARE(c.spectra, QList<SpectrumBaseObject *>{attached});

        delete attached;
        QCOMPARE(c.count(), 0);
    }

    void copyDataFromKeepsIdentity()
    {
        SpObjectContainer c;
        auto *global = new SpReferenceObject(&c, true);
        auto *target = new SpectrumObject(&c);
        target->graph = fakeGraph(6);

        SpectrumMathObject source;
        source.sourceX = {1.0};
        source.sourceY = {2.0};
        source.processedX = {3.0};
        source.processedY = {4.0};
        source.displayX = {5.0};
        source.displayY = {6.0};
        source.name = QStringLiteral("Capture");
        source.smoothingEnabled = true;
        source.smoothingWidth = 9;
        source.normalizationEnabled = true;
        source.normalizationFactor = 2.5f;
        source.fitEnabled = true;
        source.fitOrder = 4;
        source.xUnit = 4;
        source.yUnit = 4;
        source.displayable = false;
        source.graph = fakeGraph(7);
        source.operation = std::make_unique<COperation>();

        // source is an unregistered math object with every data field and setting changed from its
        // default, plus a graph and an operation of its own.
        target->copyDataFrom(source);
        QCOMPARE(target->sourceX, source.sourceX);
        QCOMPARE(target->sourceY, source.sourceY);
        QCOMPARE(target->processedX, source.processedX);
        QCOMPARE(target->processedY, source.processedY);
        QCOMPARE(target->displayX, source.displayX);
        QCOMPARE(target->displayY, source.displayY);
        QCOMPARE(target->name, source.name);
        QVERIFY(target->smoothingEnabled && target->normalizationEnabled && target->fitEnabled);
        QCOMPARE(target->smoothingWidth, 9);
        QCOMPARE(target->normalizationFactor, 2.5f);
        QCOMPARE(target->fitOrder, 4);
        QCOMPARE(target->xUnit, 4);
        QCOMPARE(target->yUnit, 4);
        QVERIFY(!target->displayable);

        // Identity stays with the target: its own graph, no operation, its container, its spectrum
        // type and the global reference it took at construction.
        QCOMPARE(target->graph, fakeGraph(6));
        QVERIFY(!target->operation);
        QCOMPARE(target->container.data(), &c);
        QCOMPARE(target->type, int(TypeSpectrum));
        QCOMPARE(target->reference, global);
    }

    void setNameRenamesGraph_data()
    {
        QTest::addColumn<QCPGraph *>("graph");
        QTest::addColumn<bool>("withRenamer");
        QTest::addColumn<int>("calls");
        // The renamer runs once, with the graph and the new name, only when both a graph and a
        // renamer are set; the name itself is stored in every row.
        QTest::newRow("graph, renamer") << fakeGraph(8) << true << 1;
        QTest::newRow("no graph") << static_cast<QCPGraph *>(nullptr) << true << 0;
        QTest::newRow("graph, no renamer") << fakeGraph(8) << false << 0;
    }
    void setNameRenamesGraph()
    {
        QFETCH(QCPGraph *, graph);
        QFETCH(bool, withRenamer);
        QFETCH(int, calls);

        QList<QPair<QCPGraph *, QString>> renamed;
        if (withRenamer)
            setGraphRenamer([&renamed](QCPGraph *g, const QString &n) { renamed.append({g, n}); });

        SpectrumObject s;
        s.graph = graph;
        s.setName(QStringLiteral("Sample 1"));
        QCOMPARE(s.name, QStringLiteral("Sample 1"));
        QCOMPARE(renamed.size(), calls);
        if (calls) {
            QCOMPARE(renamed.first().first, graph);
            QCOMPARE(renamed.first().second, QStringLiteral("Sample 1"));
        }
    }
};

QTEST_GUILESS_MAIN(TstSpectrumObjects)
#include "tst_spectrumobjects.moc"

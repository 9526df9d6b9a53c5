#include "lines/Install.h"

#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "lines/LineFields.h"
#include "lines/Lines.h"
#include "lines/detail.h"
#include "lines/handlers.h"

namespace morvel::lines {

LineState& lineState(Editor& editor) { return editor.part<LineState>(); }

namespace {

/// Runs the tax-kind rule whenever the header's tax kind changes (typed, clicked or copied from the
/// customer), after the new value is stored.
class TaxKindWatch : public RecordSetListener {
public:
    explicit TaxKindWatch(Editor& e) : e_(e), taxKind_(headFields(e).TAX_KIND) {
        e_.CDS_SaleMaster.addListener(this);
    }
    ~TaxKindWatch() override { e_.CDS_SaleMaster.removeListener(this); }
    TaxKindWatch(const TaxKindWatch&) = delete;
    TaxKindWatch& operator=(const TaxKindWatch&) = delete;
    void dataChanged(RecordSet&, Field* f) override {
        if (f == &taxKind_ && !busy_) {
            busy_ = true;
            try {
                taxKindChanged(e_);
            } catch (...) {
                busy_ = false;
                throw;
            }
            busy_ = false;
        }
    }

private:
    Editor& e_;
    const Field& taxKind_;
    bool busy_ = false;
};

}  // namespace

void install(Editor& editor) {
    editor.addPart<LineState>();
    Editor* e = &editor;
    RecordSet& sub = editor.CDS_SaleSub;
    const LineFields& l = lineFields(editor);
    using Ev = RecordSet::Event;

    auto validate = [e](Field& field, void (*rule)(Editor&, Field&)) {
        field.onValidate = [e, rule](Field& f) { rule(*e, f); };
    };
    l.TEMPPRODID.onValidate = [e](Field&) { resolveCode(*e); };
    l.PROD_ID.onValidate = [e](Field&) { fillFromProduct(*e); };
    validate(l.V_QTY, quantityRule);
    validate(l.V_UNIT, unitRule);
    validate(l.BOX_QTY, boxRule);
    validate(l.BOX_PACKQTY, boxRule);
    validate(l.STOCK_ID, warehouseRule);
    validate(l.B_PRICE, priceRule);
    validate(l.U_DIS, discountRule);
    validate(l.V_PRICE, netPriceRule);
    validate(l.U_PRICE, marginRule);

    sub.on(Ev::NewRecord, [e](RecordSet&) { newLineDefaults(*e); });
    sub.on(Ev::BeforePost, [e](RecordSet&) { checkLinePost(*e); });
    sub.on(Ev::BeforeEdit, [e](RecordSet&) { rememberPostedAmounts(*e); });
    // The posted lines' sums follow each post and delete before anything reads the totals.
    sub.on(Ev::BeforePost, [e](RecordSet&) { detail::linePostStarting(*e); });
    sub.on(Ev::AfterPost, [e](RecordSet&) { detail::linePosted(*e); });
    sub.on(Ev::BeforeDelete, [e](RecordSet&) { detail::lineDeleting(*e); });
    sub.on(Ev::AfterDelete, [e](RecordSet&) { detail::lineDeleted(*e); });
    for (Ev ev : {Ev::BeforeOpen, Ev::AfterOpen, Ev::AfterClose})
        sub.on(ev, [e](RecordSet&) { detail::linesReloaded(*e); });
    // A line change sums the bill again, except inside the header post's walks over every line:
    // there the walk settles the totals once when it ends, as the last line's post would have.
    auto totals = [e](RecordSet&) {
        if (headerPosting(*e) || detail::state(*e).bulkPosting > 0)
            detail::state(*e).totalsPending = true;
        else
            recomputeTotals(*e);
    };
    sub.on(Ev::AfterPost, totals);
    sub.on(Ev::AfterDelete, totals);

    // Lives as long as the editor's parts, which go before its record sets.
    editor.addPart<TaxKindWatch>(editor);

    // The unit menu of the line grid and the fresh-goods box.
    for (int i = 0; i < static_cast<int>(ctl::unitItems.size()); ++i) {
        editor.controls.onChange[ctl::unitItems[i]] = [e, i] { chooseUnit(*e, i); };
    }
    editor.controls.onExit[ctl::FreshCode] = [e] { freshCodeEntered(*e, e->controls.at(ctl::FreshCode).text); };
}

BulkPosting::BulkPosting(Editor& editor) : editor_(editor) { ++detail::state(editor_).bulkPosting; }

BulkPosting::~BulkPosting() {
    auto& st = detail::state(editor_);
    if (--st.bulkPosting > 0 || st.headerPosting) return;
    try {
        settleTotals(editor_);
    } catch (...) {
        // The totals are summed again by the next line's post or the header's.
    }
}

}  // namespace morvel::lines

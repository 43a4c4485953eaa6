#pragma once

#include <QList>

// Turns the rows of a list model, `rows` (positions into some list, in the order `before`
// sorts them), into `wanted` (sorted the same way) by walking both once and removing and
// inserting whole runs of rows, so that a view keeps the delegates of the rows that stay (a
// reset would rebuild every visible one: measured at 10,000 notes, 19 ms a keystroke with
// resets, 7 ms without). Past `maxRuns` runs, every old row still to come leaves at once and
// every wanted row still to come joins at once: the rows above that point, the ones shown
// while the list is near its top, keep their delegates, and the view builds only the rows it
// shows below it. `model` is told about each change as QAbstractItemModel's begin/end pairs
// want: model.removing(first, last) / model.removed(), model.inserting(first, last) /
// model.inserted(), with `rows` changed in between.
template <typename Before, typename Model>
void applySortedRows(QList<int> &rows, const QList<int> &wanted, qsizetype maxRuns, Before before, Model &&model)
{
    qsizetype r = 0, j = 0, runs = 0;
    while (r < rows.size() || j < wanted.size()) {
        const bool removing = j == wanted.size() || (r < rows.size() && before(rows[r], wanted[j]));
        const bool inserting = !removing && (r == rows.size() || before(wanted[j], rows[r]));
        if ((removing || inserting) && ++runs > maxRuns) {
            if (r < rows.size()) {
                model.removing(int(r), int(rows.size() - 1));
                rows.resize(r);
                model.removed();
            }
            if (j < wanted.size()) {
                model.inserting(int(r), int(r + (wanted.size() - j) - 1));
                rows.append(wanted.mid(j));
                model.inserted();
            }
            break;
        }
        if (removing) {
            qsizetype e = r;
            while (e < rows.size() && (j == wanted.size() || before(rows[e], wanted[j])))
                ++e;
            model.removing(int(r), int(e - 1));
            rows.remove(r, e - r);
            model.removed();
        } else if (inserting) {
            qsizetype k = j;
            while (k < wanted.size() && (r == rows.size() || before(wanted[k], rows[r])))
                ++k;
            model.inserting(int(r), int(r + (k - j) - 1));
            rows.insert(r, k - j, 0);
            std::copy(wanted.cbegin() + j, wanted.cbegin() + k, rows.begin() + r);
            model.inserted();
            r += k - j;
            j = k;
        } else {
            ++r;
            ++j;
        }
    }
}

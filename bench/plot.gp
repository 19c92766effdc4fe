# Draws the benchmark's results: one log-log panel per operation (CPU time per element against
# the list's length, the median of the repetitions with error bars from their minimum to their
# maximum), one panel of memory per element, and the legend below them.
# usage: gnuplot -e "data='DIR'; output='FILE.png'" bench/plot.gp   (DIR holds report.py's *.tsv)
#
# Each implementation has its own colour, dash type and point type, so lines that lie on one
# another are still told apart; each is drawn a little to the side of its n (by the factor
# `dodge` below), so that points at the same n do not hide one another.

set terminal pngcairo noenhanced size 1650,1200 font "DejaVu Sans,11"
set output output
set datafile separator "\t"
set datafile missing "nan"

# The implementations, in report.py's column order.
array names[10] = ["list, plain malloc", "list, tracked allocation (as tested)", \
                   "list, plain malloc, link-time optimised", "GSList (build: g_slist_append)", \
                   "GSList, g_slist_prepend + g_slist_reverse", "std::forward_list, kept tail iterator", \
                   "std::forward_list, framework's leak-tracking new", \
                   "std::forward_list, allocator calling malloc directly", \
                   "raw pointer chase over the list's nodes", "two empty out-of-line calls per element"]
array colours[10] = ["#1f4e9c", "#c62828", "#ef8a00", "#2e8b3a", "#17a2b8", "#7b2fbf", "#d63aa0", \
                     "#8d6e00", "#000000", "#6d6d6d"]
array dashes[10] = [1, 2, 4, 1, 3, 5, 2, 4, 3, 4]
array points[10] = [7, 5, 9, 13, 12, 11, 10, 8, 6, 4]
array widths[10] = [2.6, 2.2, 2.2, 2.2, 2.2, 2.4, 2.0, 2.0, 2.0, 2.0]
dodge(n, k) = n * 1.05 ** (k - 5.5)

array operations[5] = ["build", "size", "last", "find", "walk"]
array titles[5] = ["build: create, n appends, destroy (per element appended)", \
                   "size", "last", "find: the last element, by text", \
                   "walk: an iterator over every element"]
# The memory panel's columns in memory.tsv, and the implementations they stand for (k above).
array memory_of[6] = [1, 2, 3, 4, 6, 7]

W = 0.333
H = 0.39
set multiplot title "The list against its peers and the floor (lower is better); one run, one program" font ",15"
set logscale x
set xrange [6.5:15000]
set xtics ("10" 10, "100" 100, "1000" 1000, "10000" 10000)
set grid xtics ytics mytics lc rgb "#dddddd"
set format y "%g"
set bars small
set xlabel "elements in the list (n)"
unset key
do for [i=1:5] {
    set origin W * ((i - 1) % 3), (i <= 3 ? 0.55 : 0.14)
    set size W, H
    set title titles[i]
    set logscale y
    set ylabel "CPU time per element, ns (log scale)"
    plot for [k=1:10] sprintf("%s/%s.tsv", data, operations[i]) \
        using (dodge($1, k)):(column(3 * k - 1)):(column(3 * k)):(column(3 * k + 1)) \
        with yerrorlines lw widths[k] dt dashes[k] pt points[k] ps 1.1 lc rgb colours[k] notitle
}

set origin 2 * W, 0.14
set size W, H
set title "memory: heap bytes per element"
unset logscale y
set yrange [0:*]
set ylabel "bytes per element"
plot for [j=1:6] sprintf("%s/memory.tsv", data) \
    using (dodge($1, memory_of[j])):(column(j + 1)) \
    with linespoints lw widths[memory_of[j]] dt dashes[memory_of[j]] pt points[memory_of[j]] ps 1.1 \
    lc rgb colours[memory_of[j]] notitle

# The legend, below the panels: lines outside the plotted range.
set origin 0, 0
set size 1, 0.13
unset title
unset border
unset tics
unset grid
unset xlabel
unset ylabel
unset logscale
set xrange [0:1]
set yrange [0:1]
set key at screen 0.04, 0.125 left top reverse Left maxrows 4 width -6 font ",11.5" samplen 5 spacing 1.15
plot for [k=1:10] 2 with linespoints lw widths[k] dt dashes[k] pt points[k] ps 1.1 lc rgb colours[k] title names[k]
unset multiplot

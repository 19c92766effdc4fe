# Draws the benchmark's results: one log-log panel per operation, time per element
# against the list's length, one line per implementation.
# usage: gnuplot -e "data='DIR'; output='FILE.png'" bench/plot.gp   (DIR holds report.py's *.tsv)

set terminal pngcairo noenhanced size 1500,950 font "DejaVu Sans,11"
set output output
set datafile separator "\t"
set datafile missing "nan"
set logscale xy
set xrange [7:14000]
set xtics ("10" 10, "100" 100, "1000" 1000, "10000" 10000)
set format y "%g"
set grid xtics ytics mytics
unset key
set xlabel "elements in the list (n)"
set ylabel "ns per element"

set multiplot layout 2,3 title "The list against its peers and the raw pointer chase (lower is better)" font ",14"

array operations[5] = ["build", "size", "last", "find", "walk"]
array titles[5] = ["build: create, n appends, destroy (per element appended)", \
                   "size", "last", "find: the last element, by text", \
                   "walk: an iterator over every element"]
do for [i=1:5] {
    set title titles[i]
    last = operations[i] eq "build" ? 6 : 7   # the raw chase builds nothing
    plot for [c=2:last] sprintf("%s/%s.tsv", data, operations[i]) \
        using 1:c with linespoints lw 2 pt 7 ps 0.8 notitle
}

# The sixth panel holds the legend alone: lines outside its range, in the order of the
# columns of report.py's files, so that they take the same colours.
array names[6] = ["list, plain malloc", "list, tracked allocation (as tested)", \
                  "list, plain malloc, link-time optimised", "GLib GSList", \
                  "std::forward_list (kept tail iterator)", "raw pointer chase over the list's nodes"]
unset title
unset border
unset tics
unset grid
unset xlabel
unset ylabel
unset logscale
set xrange [0:1]
set yrange [0:1]
set key center center font ",12" spacing 1.6 samplen 3
plot for [c=1:6] 2 with linespoints lw 2 pt 7 ps 0.8 title names[c]
unset multiplot

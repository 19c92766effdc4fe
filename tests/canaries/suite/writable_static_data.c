/* A unit that keeps state between calls in each kind of writable static storage, which the
 * static-data check must find (four symbols), next to read-only tables it must leave alone. */
static int zeroed;                 /* .bss */
static int counted = 1;            /* .data */
int shared_count;                  /* .bss, or a common symbol with -fcommon */
static _Thread_local int per_call; /* .tbss */

static const int limits[] = {1, 2, 3};         /* .rodata */
static const char *const names[] = {"a", "b"}; /* .data.rel.ro in position-independent code */

int writable_static_data_count(int index);

int writable_static_data_count(int index)
{
    per_call = index;
    zeroed += limits[index % 3];
    shared_count += names[index % 2][0];
    return ++counted + zeroed + per_call;
}

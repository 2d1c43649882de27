"""The creators' generators against the C library's srand/rand.

spawnreals with bounds [0, 2^31] stores every draw r unchanged (r * 2^31 / 2^31 + 0), so its
result shows the raw sequence: serially one stream from randDelta, row by row; in parallel
row i is the stream of randDelta + i (mod 2^32).
"""
import ctypes
import os

import numpy as np
import pytest

from orvalin.core import spawnints, spawnmixed, spawnorders, spawnreals

from helpers import header_probe, run_child

RAW = np.array([[0.0] * 6, [2.0 ** 31] * 6, [0] * 6])  # six raw draws per row


@pytest.fixture
def fixed_delta(monkeypatch):
    """fixed_delta(d): the next calls draw randDelta = d (any 32-bit pattern)."""

    def fix(d):
        monkeypatch.setattr(np.random, "randint", lambda low, high: d)

    return fix


SEEDS = [0, 1, 2, 12345, 2**31 - 1, 2**31, 2**32 - 1]


@pytest.mark.parametrize("seed", SEEDS)
def test_parallel_rows_follow_c_rand(seed, fixed_delta, crand):
    # rows 1 and 2 step past 2^31 and wrap past 2^32 for the largest seeds
    fixed_delta(seed)
    got = spawnreals.spawnreals(3, RAW, True)
    want = [crand.seq(seed + i, 6) for i in range(3)]
    assert got.tolist() == want


@pytest.mark.parametrize("rows, seed", [
    *[(20, s) for s in (2**31 - 8, 2**31 - 9, 2**31 - 20, 2**32 - 10, 1)],
    # enough rows for a team: the row seeds pass 2^31 - 1, 2^31 or 2^32 inside a thread's share
    *[(2000, s) for s in (2**31 - 1000, 2**32 - 1000, 123456789)],
])
def test_parallel_rows_across_seed_boundaries(rows, seed, run_threads, crand):
    # consecutive row seeds that reach or pass 2^31 - 1, 2^31 or 2^32, on one thread and under
    # a team whose threads' shares start at other rows
    code = (
        "import sys, numpy as np\n"
        "from orvalin.core import spawnreals\n"
        f"np.random.randint = lambda low, high: {seed}\n"
        "F = np.array([[0.0] * 6, [2.0 ** 31] * 6, [0] * 6])\n"
        f"sys.stdout.buffer.write(spawnreals.spawnreals({rows}, F, True).tobytes())\n"
    )
    want = [crand.seq(seed + i, 6) for i in range(rows)]
    for n in (1, 3):
        got = np.frombuffer(run_threads(code, n), dtype=np.float64).reshape(rows, 6)
        assert got.tolist() == want, n


@pytest.mark.parametrize("seed", SEEDS)
def test_serial_is_one_c_stream(seed, fixed_delta, crand):
    fixed_delta(seed)
    got = spawnreals.spawnreals(3, RAW, False)
    assert got.ravel().tolist() == crand.seq(seed, 18)


@pytest.mark.parametrize("npseed", [3, 77, 2024, 99991, 31337])
def test_random_seeds_both_modes(npseed, seeded, crand):
    delta = seeded(npseed)
    par = spawnreals.spawnreals(40, RAW, True)
    assert par.tolist() == [crand.seq(delta + i, 6) for i in range(40)]
    delta = seeded(npseed)
    ser = spawnreals.spawnreals(40, RAW)
    assert ser.ravel().tolist() == crand.seq(delta, 240)
    # serial and parallel agree on row 0 only
    assert ser[0].tolist() == par[0].tolist()


def test_long_private_stream(fixed_delta, crand):
    # one row of 5000 draws exercises the generator far past its 31-word state
    wide = np.array([[0.0] * 5000, [2.0 ** 31] * 5000, [0] * 5000])
    fixed_delta(987654321)
    assert spawnreals.spawnreals(1, wide, True)[0].tolist() == crand.seq(987654321, 5000)


def test_serial_call_leaves_c_generator_advanced(seeded, crand):
    delta = seeded(5)
    spawnreals.spawnreals(4, RAW)
    assert crand.rand() == crand.seq(delta, 25)[-1]


CALLS = {
    "spawnmixed": "spawnmixed.spawnmixed(53, np.array([[0, -3, 1.5], [1, 9, 4], [0, 1, 0]]), True)",
    "spawnints": "spawnints.spawnints(53, np.array([[0, -3, 1.5], [1, 9, 4], [0, 1, 0]]), True)",
    "spawnreals": "spawnreals.spawnreals(53, np.array([[0, -3, 1.5], [1, 9, 4], [0, 1, 0]]), True)",
    "spawnorders": "spawnorders.spawnorders(53, np.array([[2] * 7, [40] * 7, [1] * 7]), True)",
}


@pytest.mark.parametrize("module", sorted(CALLS))
def test_thread_count_independence(module, run_threads):
    code = (
        "import sys, numpy as np\n"
        f"from orvalin.core import {module}\n"
        "np.random.seed(11)\n"
        f"sys.stdout.buffer.write({CALLS[module]}.tobytes())\n"
    )
    outs = [run_threads(code, n) for n in (1, 2, 5)]
    assert len(outs[0]) > 0
    assert outs[0] == outs[1] == outs[2]


def test_parallel_orders_rows_follow_c_rand(fixed_delta, crand):
    # full permutations of 0..3: the first draw of each row is rand() % 4 of its own stream
    fixed_delta(2**32 - 2)
    got = spawnorders.spawnorders(4, np.array([[0] * 4, [3] * 4, [1] * 4]), True)
    assert got[:, 0].tolist() == [crand.seq(2**32 - 2 + i, 1)[0] % 4 for i in range(4)]


def test_integer_rows_follow_c_rand(fixed_delta, crand):
    # spawnints on [0, 2^31 - 1]: widened span 2^31 - 1 + 0.999998, one draw per gene
    fixed_delta(2**31 + 5)
    F = np.array([[0.0] * 3, [2.0 ** 31 - 1] * 3, [1] * 3])
    got = spawnints.spawnints(2, F, True)
    span = abs((2.0 ** 31 - 1 + 0.499999) - (0 - 0.499999))
    for i in range(2):
        want = [r * span / 2147483648.0 + (0 - 0.499999) for r in crand.seq(2**31 + 5 + i, 3)]
        assert got[i].tolist() == [int(np.floor(w + 0.5)) for w in want]


# ---- the private generators themselves, through a small ctypes probe built from the header ----

PROBE = r"""
#include "support/loops.hpp"
#include <omp.h>
extern "C" {
int p_table_draws() { return orv::PrivRand::kTableDraws; }
void p_seq(unsigned seed, int n, int* out) {
    orv::PrivRand gen(seed);
    for (int k = 0; k < n; ++k) out[k] = gen();
}
void p_lanes(unsigned seed, int count, int n, int* out) {
    orv::PrivRandLanes lanes;
    count = lanes.seed(seed, count);
    for (int l = 0; l < count; ++l)
        for (int k = 0; k < n; ++k) out[l * n + k] = lanes[l]();
}
// the first `carry` numbers (before their shift) of seeds seed .. seed + 16 * blocks - 1 from a
// block started at seed and stepped, in the code for vectors of `width` lanes (0 where this
// processor lacks them)
int p_block(unsigned seed, int carry, int width, int blocks, unsigned* out) {
    using namespace orv::detail;
    using Start = void (*)(SeedBlock&, uint32_t) noexcept;
    using Step = void (*)(SeedBlock&) noexcept;
    Start start = nullptr;
    Step step = nullptr;
#if defined(ORV_VECTOR_DISPATCH)
    if (width == 8 && __builtin_cpu_supports("avx2")) {
        start = carry == 1 ? BlockAvx2<1>::start : BlockAvx2<2>::start;
        step = carry == 1 ? BlockAvx2<1>::step : BlockAvx2<2>::step;
    }
    if (width == 16 && __builtin_cpu_supports("avx512f")) {
        start = carry == 1 ? BlockAvx512<1>::start : BlockAvx512<2>::start;
        step = carry == 1 ? BlockAvx512<1>::step : BlockAvx512<2>::step;
    }
#endif
    if (!start) return 0;
    SeedBlock b;
    start(b, seed);
    for (int k = 0; k < blocks; ++k) {
        if (k) step(b);
        for (int c = 0; c < carry; ++c)
            for (int l = 0; l < kBlockLanes; ++l) out[(k * kBlockLanes + l) * carry + c] = b.o[c][l];
    }
    return 1;
}
// item i draws draws[i] numbers into out[start[i] ...], on a team of `threads` (restored after)
void p_items(unsigned randDelta, long n, const int* draws, const long* start, int* out,
             int parallel, int threads) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    orv::for_items(n, randDelta, parallel ? orv::Mode::parallel : orv::Mode::serial,
                   [&](int64_t i, auto& gen) noexcept {
                       for (int k = 0; k < draws[i]; ++k) out[start[i] + k] = gen();
                   });
    omp_set_num_threads(before);
}
// the same with each item's work given as `cost` (the loop's team threshold)
void p_items_cost(unsigned randDelta, long n, const int* draws, const long* start, int* out,
                  long cost, int threads) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    orv::for_items(n, randDelta, orv::Mode::parallel, cost, [&](int64_t i, auto& gen) noexcept {
        for (int k = 0; k < draws[i]; ++k) out[start[i] + k] = gen();
    });
    omp_set_num_threads(before);
}
long p_team_work() { return orv::kTeamWork; }
long p_seed_work() { return orv::kSeedWork; }
// whether each of n items of `cost` ran inside a team: 0 for the calling thread alone, else
// 1 + its thread number; loop 0 is for_rows, 1 for_items, 2 for_items_scratch
void p_where(int loop, long n, long cost, int threads, int* out) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    auto mark = [&](int64_t i) noexcept {
        out[i] = omp_in_parallel() ? 1 + omp_get_thread_num() : 0;
    };
    if (loop == 0)
        orv::for_rows(n, orv::Mode::parallel, cost, mark);
    else if (loop == 1)
        orv::for_items(n, 7u, orv::Mode::parallel, cost,
                       [&](int64_t i, auto&) noexcept { mark(i); });
    else
        orv::for_items_scratch<int>(n, 7u, orv::Mode::parallel, cost,
                                    [&](int64_t i, auto&, int&) noexcept {
                                        mark(i);
                                        return true;
                                    });
    omp_set_num_threads(before);
}
}
"""


@pytest.fixture(scope="module")
def rng_probe(tmp_path_factory):
    return header_probe(tmp_path_factory.mktemp("rng"), PROBE, "support/rng.hpp")


def _ptr(a):
    return a.ctypes.data_as(ctypes.c_void_p)


def private_seq(probe, seed, n):
    out = np.zeros(n, dtype=np.int32)
    probe.p_seq(ctypes.c_uint(seed % 2**32), n, _ptr(out))
    return out.tolist()


def items(probe, delta, draws, parallel=True, threads=1):
    """Each item's numbers from for_items, item i drawing draws[i]."""
    draws = np.asarray(draws, dtype=np.int32)
    start = np.concatenate([[0], np.cumsum(draws)]).astype(np.int64)
    out = np.full(max(int(start[-1]), 1), -1, dtype=np.int32)
    probe.p_items(ctypes.c_uint(delta % 2**32), ctypes.c_long(len(draws)), _ptr(draws),
                  _ptr(start), _ptr(out), int(parallel), threads)
    return [out[start[i]:start[i + 1]].tolist() for i in range(len(draws))]


def items_cost(probe, delta, draws, cost, threads):
    """Each item's numbers from a parallel for_items whose items are given the work `cost`."""
    draws = np.asarray(draws, dtype=np.int32)
    start = np.concatenate([[0], np.cumsum(draws)]).astype(np.int64)
    out = np.full(max(int(start[-1]), 1), -1, dtype=np.int32)
    probe.p_items_cost(ctypes.c_uint(delta % 2**32), ctypes.c_long(len(draws)), _ptr(draws),
                       _ptr(start), _ptr(out), ctypes.c_long(cost), threads)
    return [out[start[i]:start[i + 1]].tolist() for i in range(len(draws))]


def where(probe, loop, n, cost, threads):
    out = np.full(n, -1, dtype=np.int32)
    probe.p_where(loop, ctypes.c_long(n), ctypes.c_long(cost), threads, _ptr(out))
    return out


@pytest.mark.parametrize("loop", [0, 1, 2])
def test_small_loops_stay_on_the_calling_thread(loop, rng_probe):
    # a parallel loop opens a team only for enough work (a random loop's items count their
    # generator's seeding too), more than one item and more than one thread; otherwise every
    # item runs on the calling thread, outside any team
    work = rng_probe.p_team_work()
    seeding = rng_probe.p_seed_work() if loop else 0
    for n, cost, threads in [(1, 10 * work, 4), (50, work // 100, 4), (10, 0, 4),
                             (2, work // 2 - 1 - seeding, 4), (1000, 10 * work, 1)]:
        assert where(rng_probe, loop, n, cost, threads).tolist() == [0] * n, (n, cost, threads)
    for n, cost, threads in [(2, work // 2 - seeding, 2), (1000, work // 100, 3),
                             (4, 10 * work, 4)]:
        got = where(rng_probe, loop, n, cost, threads)
        # schedule(static): n/threads consecutive items per thread, the first ones one more
        share = [n // threads + (t < n % threads) for t in range(threads)]
        assert got.tolist() == sum(([1 + t] * share[t] for t in range(threads)), []), (n, cost)


@pytest.mark.parametrize("cost", [0, 1, 10**9])
@pytest.mark.parametrize("delta", [2**31 - 21, 2**32 - 20, 123456789])
def test_items_on_either_side_of_the_team_threshold(delta, cost, rng_probe, crand):
    # on the calling thread or in a team, item i draws the numbers of seed randDelta + i
    table = rng_probe.p_table_draws()
    pattern = np.random.default_rng(delta % 1000).integers(0, table + 4, 60)
    draws = [2] * 40 + [1, 0, 3, 1000] + pattern.tolist()
    for threads in (1, 3):
        got = items_cost(rng_probe, delta, draws, cost, threads)
        assert got == [crand.seq(delta + i, d) for i, d in enumerate(draws)], threads


@pytest.mark.parametrize("seed", [0, 1, 2, 2**31 - 2, 2**31 - 1, 2**31, 2**31 + 1, 2**32 - 1,
                                  987654321])
def test_private_generator_is_srand_then_rand(seed, rng_probe, crand):
    # far past the table and the first blocks of the full state
    assert private_seq(rng_probe, seed, 1000) == crand.seq(seed, 1000)


@pytest.mark.parametrize("seed", [5, 2**31 - 9, 2**31 - 4, 2**32 - 4])
def test_lanes_seeded_together(seed, rng_probe, crand):
    # eight consecutive seeds, crossing 2^31 - 1, 2^31 or 2^32 for the larger ones
    out = np.zeros((8, 40), dtype=np.int32)
    rng_probe.p_lanes(ctypes.c_uint(seed), 8, 40, _ptr(out))
    assert out.tolist() == [crand.seq(seed + l, 40) for l in range(8)]


# first seeds of 40 items: 2^31 - 1 (words not below 2^31 - 1), 2^31 (negative words), 0 and 1
# (after the wrap of 2^32) are reached in the middle of a thread's items
BATCH_STARTS = [2**31 - 21, 2**31 - 2, 2**32 - 20, 0, 123456789]


@pytest.mark.parametrize("threads", [1, 3])
@pytest.mark.parametrize("delta", BATCH_STARTS)
def test_items_with_each_draw_count(delta, threads, rng_probe, crand):
    # every draw count up to past the table (the items' generators are then set up in full)
    # and a long stream; the serial loop is one stream from randDelta
    table = rng_probe.p_table_draws()
    want = [crand.seq(delta + i, 1000) for i in range(40)]
    for d in list(range(table + 4)) + [1000]:
        assert items(rng_probe, delta, [d] * 40, True, threads) == [w[:d] for w in want], d
    serial = items(rng_probe, delta, [3] * 40, False)
    assert sum(serial, []) == crand.seq(delta, 120)


@pytest.mark.parametrize("threads", [1, 2, 5])
@pytest.mark.parametrize("delta", BATCH_STARTS)
def test_items_with_changing_draw_counts(delta, threads, rng_probe, crand):
    # items that draw nothing, once, twice, from the table or past it, in changing order:
    # each item's numbers are its own seed's whatever its neighbours drew
    table = rng_probe.p_table_draws()
    pattern = np.random.default_rng(delta % 1000).integers(0, table + 4, 80)
    draws = [1, 1, 0, 1, 2, 1, 2, 0, 2, table, 1, table + 1, 2] + pattern.tolist()
    got = items(rng_probe, delta, draws, True, threads)
    assert got == [crand.seq(delta + i, d) for i, d in enumerate(draws)]


@pytest.mark.parametrize("delta", [12345678, 2**31 - 1500, 2**32 - 1500])
def test_items_over_a_long_run_of_seeds(delta, rng_probe, crand):
    # 3000 consecutive seeds, one number each and then two: the numbers carried from seed to
    # seed stay exact across the run and across 2^31 - 1, 2^31 and 2^32
    draws = [1] * 1500 + [2] * 1500
    got = items(rng_probe, delta, draws)
    assert got == [crand.seq(delta + i, d) for i, d in enumerate(draws)]


@pytest.mark.parametrize("width", [8, 16])
@pytest.mark.parametrize("carry", [1, 2])
@pytest.mark.parametrize("seed", [1, 2**31 - 1 - 16 * 40, 987654321])
def test_seed_blocks_in_every_vector_width(seed, carry, width, rng_probe, crand):
    # 40 blocks of 16 seeds, the last one ending at 2^31 - 2 for the second seed; words wrap
    # at different steps in every lane
    out = np.zeros(40 * 16 * carry, dtype=np.uint32)
    if not rng_probe.p_block(ctypes.c_uint(seed), carry, width, 40, _ptr(out)):
        pytest.skip(f"no {width}-lane vectors on this processor")
    got = (out >> 1).reshape(40 * 16, carry).tolist()
    assert got == [crand.seq(seed + i, carry) for i in range(40 * 16)]


def _runs(*parts):
    return sum((list(p) for p in parts), [])


# Items that draw up to two numbers take them from blocks of 16 seeds: long runs, an item in a
# block's middle drawing more (its own generator takes over, blocks end), the draws rising from
# one to two (a new block), runs too short for a block, and runs reaching 2^31 - 2, past which
# the items are seeded one by one.
BLOCK_RUNS = {
    "ones": [1] * 100,
    "twos": [2] * 100,
    "none then two": _runs([0] * 40, [2] * 40),
    "one then two mid-block": _runs([1] * 37, [2] * 50),
    "three mid-block": _runs([2] * 40, [3], [2] * 40),
    "past the table mid-block": _runs([1] * 45, [9], [1] * 30),
    "long stream mid-block": _runs([2] * 50, [1000], [2] * 20),
    "short runs": [2] * 31,
    "just long enough": [1] * 32,
    }


@pytest.mark.parametrize("threads", [1, 2, 3])
@pytest.mark.parametrize("delta", [5, 2**31 - 1 - 60, 2**31 - 1 - 64, 2**32 - 50, 123456789])
@pytest.mark.parametrize("run", list(BLOCK_RUNS))
def test_items_drawn_from_seed_blocks(run, delta, threads, rng_probe, crand):
    draws = BLOCK_RUNS[run]
    got = items(rng_probe, delta, draws, True, threads)
    assert got == [crand.seq(delta + i, d) for i, d in enumerate(draws)]


def test_seed_draw_follows_numpy_random_as_imported_now(crand):
    # in a child: the test replaces and reloads numpy.random
    code = """
import importlib, sys, types
import numpy as np
from orvalin.core import spawnreals, wheelpick

F = np.array([[0.0], [2.0 ** 31], [0.0]])
spawnreals.spawnreals(1, F)  # numpy.random imported and used once
# another module under the name numpy.random: its randint draws the seed
stand_in = types.ModuleType("numpy.random")
stand_in.randint = lambda low, high: 12345
sys.modules["numpy.random"] = stand_in
print(spawnreals.spawnreals(1, F).ravel().tolist())
# gone from the table: imported again
del sys.modules["numpy.random"]
print(spawnreals.spawnreals(1, F).shape)
# numpy.random reloaded: seeding its global generator fixes the results again
importlib.reload(sys.modules["numpy.random"])
for _ in range(2):
    np.random.seed(97)
    print(spawnreals.spawnreals(2, F).tolist(), wheelpick.wheelpick(3, 4).tolist())
"""
    rc, out, err = run_child(code)
    assert rc == 0, err
    lines = out.splitlines()
    assert lines[0] == str([float(crand.seq(12345, 1)[0])])
    assert lines[1] == "(1, 1)"
    assert lines[2] == lines[3]


# ---- serial loops draw privately and write the C generator's state back ----

SERIAL_PROBE = r"""
#include "support/loops.hpp"
#include "_matcore.hpp"
#include <cstdlib>
extern "C" {
void s_shuffle(int* idx, long n, unsigned d) { matcore::shuffle_index(idx, n, d); }
int s_known() {
#if defined(__GLIBC__)
    return orv::detail::crand_state_known();
#else
    return -1;
#endif
}
// item i draws draws[i] numbers into out[start[i] ...]: through the serial for_items (or
// for_items_scratch, stopping at item `stop`), or plainly by srand and rand
void s_items(unsigned randDelta, long n, const int* draws, const long* start, int* out, int how,
             long stop) {
    auto body = [&](int64_t i, auto& gen) noexcept {
        for (int k = 0; k < draws[i]; ++k) out[start[i] + k] = gen();
    };
    if (how == 0) {
        std::srand(randDelta);
        orv::CRand gen;
        for (long i = 0; i < n && i < stop; ++i) body(i, gen);
    } else if (how == 1) {
        orv::for_items(n, randDelta, orv::Mode::serial, body);
    } else {
        struct Scratch { int used = 0; };
        orv::for_items_scratch<Scratch>(n, randDelta, orv::Mode::serial,
            [&](int64_t i, auto& gen, Scratch& s) noexcept {
                if (i == stop) return false;
                ++s.used;
                body(i, gen);
                return true;
            });
    }
}
}
"""

PLAIN, LOOP, SCRATCH = 0, 1, 2


@pytest.fixture(scope="module")
def serial_probe(tmp_path_factory):
    return header_probe(tmp_path_factory.mktemp("serial"), SERIAL_PROBE, "support/loops.hpp")


def serial_run(probe, crand, delta, draws, how, stop=None, after=60):
    """(numbers of each item, the next `after` numbers of rand()) of one serial run."""
    draws = np.asarray(draws, dtype=np.int32)
    start = np.concatenate([[0], np.cumsum(draws)]).astype(np.int64)
    out = np.full(max(int(start[-1]), 1), -1, dtype=np.int32)
    stop = len(draws) if stop is None else stop
    probe.s_items(ctypes.c_uint(delta % 2**32), ctypes.c_long(len(draws)), _ptr(draws),
                  _ptr(start), _ptr(out), how, ctypes.c_long(stop))
    got = [out[start[i]:start[i + 1]].tolist() for i in range(min(stop, len(draws)))]
    return got, [crand.rand() for _ in range(after)]


def test_serial_state_known_on_glibc(serial_probe):
    import platform
    known = serial_probe.s_known()
    if platform.libc_ver()[0] == "glibc":
        assert known == 1  # the private path is taken, not only its fallback
    else:
        assert known in (-1, 0, 1)


SERIAL_COUNTS = [0, 1, 2, 7, 8, 9, 30, 31, 32, 33, 310, 1000]


@pytest.mark.parametrize("delta", SEEDS + [5, 987654321, 2**31 - 2, 2**31 + 1])
def test_serial_loop_matches_srand_rand_and_leaves_its_state(delta, serial_probe, crand):
    # one item of each count (inside the table of first numbers, at and past the blocks of
    # 31) and the same counts split over items: the numbers and the C generator's next
    # outputs are those of srand(delta) and as many rand() calls
    for count in SERIAL_COUNTS:
        want = crand.seq(delta, count + 60)
        for draws in ([count], [1] * count, [count // 3, 0, count - count // 3]):
            for how in (PLAIN, LOOP, SCRATCH):
                got, nxt = serial_run(serial_probe, crand, delta, draws, how)
                assert sum(got, []) == want[:count], (count, draws, how)
                assert nxt == want[count:], (count, draws, how)


@pytest.mark.parametrize("delta", [3, 2**31, 2**32 - 1])
def test_serial_loop_with_changing_draws_and_early_stop(delta, serial_probe, crand):
    pattern = np.random.default_rng(delta % 1000).integers(0, 45, 60).tolist()
    draws = [0, 1, 31, 2, 0, 300] + pattern
    for stop in (0, 3, 7, len(draws)):
        want, want_next = serial_run(serial_probe, crand, delta, draws, PLAIN, stop)
        got, got_next = serial_run(serial_probe, crand, delta, draws, SCRATCH, stop)
        assert (got, got_next) == (want, want_next), stop
    want, want_next = serial_run(serial_probe, crand, delta, draws, PLAIN)
    assert serial_run(serial_probe, crand, delta, draws, LOOP) == (want, want_next)


@pytest.fixture
def c_state_of_size():
    """c_state_of_size(n): the process-wide C generator switched to a state buffer of n bytes
    (initstate; 8 bytes the linear type, 128 the default type in another buffer, 256 a longer
    ring); its own state is set back afterwards."""
    libc = ctypes.CDLL(None)
    libc.initstate.restype = ctypes.c_void_p
    libc.initstate.argtypes = [ctypes.c_uint, ctypes.c_void_p, ctypes.c_size_t]
    libc.setstate.restype = ctypes.c_void_p
    libc.setstate.argtypes = [ctypes.c_void_p]
    kept = []

    def switch(n):
        buf = ctypes.create_string_buffer(n)
        old = libc.initstate(1, ctypes.addressof(buf), n)
        assert old
        kept.append((buf, old))
        return buf

    yield switch
    for buf, old in reversed(kept):
        libc.setstate(old)


@pytest.mark.parametrize("size", [8, 32, 64, 128, 256])
@pytest.mark.parametrize("delta", [1, 2**31 + 7])
def test_serial_loop_under_other_generator_states(size, delta, c_state_of_size, serial_probe,
                                                  seeded, crand):
    # other types fall back to rand(); a default-type state in another buffer is written back
    # in that buffer
    c_state_of_size(size)
    for count in (0, 1, 31, 32, 1000):
        want = serial_run(serial_probe, crand, delta, [count], PLAIN)
        assert serial_run(serial_probe, crand, delta, [count], LOOP) == want, count
        assert serial_run(serial_probe, crand, delta, [count], SCRATCH) == want, count
    wide = np.array([[0.0] * 40, [2.0 ** 31] * 40, [0] * 40])
    delta = seeded(4)
    got = spawnreals.spawnreals(3, wide).ravel().tolist()
    nxt = [crand.rand() for _ in range(20)]
    assert got + nxt == crand.seq(delta, 140)


@pytest.mark.parametrize("cols", [1, 30, 31, 32, 310, 1000])
def test_serial_module_call_continues_c_stream(cols, seeded, crand):
    # through a module: the C generator's next numbers continue the call's stream
    wide = np.array([[0.0] * cols, [2.0 ** 31] * cols, [0] * cols])
    delta = seeded(cols)
    got = spawnreals.spawnreals(2, wide)
    nxt = [crand.rand() for _ in range(50)]
    want = crand.seq(delta, 2 * cols + 50)
    assert got.ravel().tolist() == want[:2 * cols]
    assert nxt == want[2 * cols:]


@pytest.mark.parametrize("n", [0, 1, 31, 32, 1000])
def test_shuffle_index_continues_c_stream(n, serial_probe, crand):
    # the kernels that seed and draw on their own go the same way: the Fisher-Yates swaps of
    # srand(delta) and rand(), then the C generator's next numbers
    delta = 2**31 + n
    idx = np.arange(n, dtype=np.intc)
    serial_probe.s_shuffle(_ptr(idx), ctypes.c_long(n), ctypes.c_uint(delta))
    nxt = [crand.rand() for _ in range(40)]
    want = crand.seq(delta, n + 40)
    ref = list(range(n))
    for i in range(n):
        j = i + want[i] % (n - i)
        ref[i], ref[j] = ref[j], ref[i]
    assert idx.tolist() == ref
    assert nxt == want[n:]


@pytest.mark.parametrize("size", [128, 256])
def test_first_serial_call_under_another_state(size):
    # in a child, so that the call below is the module's first and runs the layout check
    # while the process-wide generator uses a buffer of its own
    code = f"""
import ctypes
import os
import numpy as np
libc = ctypes.CDLL(None)
libc.initstate.restype = ctypes.c_void_p
libc.initstate.argtypes = [ctypes.c_uint, ctypes.c_void_p, ctypes.c_size_t]
buf = ctypes.create_string_buffer({size})
libc.initstate(1, ctypes.addressof(buf), {size})
from orvalin.core import spawnreals
F = np.array([[0.0] * 40, [2.0 ** 31] * 40, [0] * 40])
np.random.seed(3)
delta = int(np.random.randint(2, 2147483647))
np.random.seed(3)
got = spawnreals.spawnreals(2, F).ravel().tolist() + [libc.rand() for _ in range(20)]
libc.srand(delta)
assert got == [libc.rand() for _ in range(100)]
print("ok")
"""
    rc, out, err = run_child(code)
    assert (rc, out.strip()) == (0, "ok"), err


# ---- which calls open an OpenMP team: the threads of the process, counted in a child ----

TEAM_CODE = """
import os
import numpy as np
from orvalin.core import bitjolt, spawnreals, tour

def threads():
    return len(os.listdir("/proc/self/task"))

fit = np.random.RandomState(1).rand(50, 1)
F = np.array([[0.0] * 20, [1.0] * 20, [0] * 20])
before = threads()
tour.tour(fit, 50, 2, True)
spawnreals.spawnreals(10, F, True)
bitjolt.bitjolt("BG", np.zeros((8, 20), dtype=np.int32), None, 0.5, True)
small = threads()
spawnreals.spawnreals(5000, F, True)
print(before, small, threads())
"""


@pytest.mark.skipif(not os.path.isdir("/proc/self/task"), reason="counts threads in /proc")
def test_small_parallel_calls_start_no_team(run_threads):
    before, small, large = map(int, run_threads(TEAM_CODE, 3).split())
    assert small == before
    assert large > before  # the large call does open a team


# Calls large enough to open a team of three; under one thread the same items run on the
# calling thread, and must give the same result.
TEAM_CALLS = """
import hashlib, numpy as np
from orvalin.core import (bitjolt, coincross, curvejolt, mapcross, spawnorders, spreadblend,
                          tour, tradejolt, twocutcross, wheelpick)
rng = np.random.default_rng(3)
fit = rng.random((5000, 1)) + 0.01
X = rng.random((1000, 50))
R = rng.random((1000, 30))
FieldDR = np.array([[0.0] * 30, [1.0] * 30, [0] * 30])
P = np.array([rng.permutation(30) for _ in range(5000)], dtype=np.int32)
PermDR = np.array([[0.0] * 30, [29.0] * 30, [1] * 30])
B = rng.integers(0, 2, (1000, 30)).astype(np.int32)
calls = [
    lambda: tour.tour(fit, 5000, 2, True),
    lambda: wheelpick.wheelpick(fit, 5000, None, True),
    lambda: tradejolt.tradejolt("P", P, PermDR, None, True),
    lambda: bitjolt.bitjolt("BG", B, None, None, True),
    lambda: twocutcross.twocutcross(X, 0.9, False, None, True),
    lambda: coincross.coincross(X, 0.9, False, None, True),
    lambda: spreadblend.spreadblend(R, 1.0, False, 20, True),
    lambda: mapcross.mapcross(P[:400], 1.0, False, 1, True),
    lambda: curvejolt.curvejolt("RI", R, FieldDR, None, 20, 1, True),
    lambda: spawnorders.spawnorders(1000, PermDR, True),
]
for call in calls:
    np.random.seed(5)
    print(hashlib.sha256(np.ascontiguousarray(call()).tobytes()).hexdigest())
"""


def test_team_and_calling_thread_give_the_same_items(run_threads):
    one, three = run_threads(TEAM_CALLS, 1).split(), run_threads(TEAM_CALLS, 3).split()
    assert len(one) == 10 and one == three

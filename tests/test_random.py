"""The creators' generators against the C library's srand/rand.

spawnreals with bounds [0, 2^31] stores every draw r unchanged (r * 2^31 / 2^31 + 0), so its
result shows the raw sequence: serially one stream from randDelta, row by row; in parallel
row i is the stream of randDelta + i (mod 2^32).
"""
import numpy as np
import pytest

from orvalin.core import spawnints, spawnmixed, spawnorders, spawnreals

from conftest import run_child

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


@pytest.mark.parametrize("seed", [2**31 - 8, 2**31 - 9, 2**31 - 20, 2**32 - 10, 1])
def test_parallel_rows_across_seed_boundaries(seed, run_threads, crand):
    # 20 consecutive row seeds that reach or pass 2^31 - 1, 2^31 or 2^32, under team sizes
    # that make the threads' shares start at different rows
    code = (
        "import sys, numpy as np\n"
        "from orvalin.core import spawnreals\n"
        f"np.random.randint = lambda low, high: {seed}\n"
        "F = np.array([[0.0] * 6, [2.0 ** 31] * 6, [0] * 6])\n"
        "sys.stdout.buffer.write(spawnreals.spawnreals(20, F, True).tobytes())\n"
    )
    want = [crand.seq(seed + i, 6) for i in range(20)]
    for n in (1, 3):
        got = np.frombuffer(run_threads(code, n), dtype=np.float64).reshape(20, 6)
        assert got.tolist() == want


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

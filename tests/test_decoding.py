"""Binary/Gray decoding (bitdecode, bitfloats, bitwholes) and encoding (bitencode)."""
import math
from fractions import Fraction

import numpy as np
import pytest

from orvalin.core.bitdecode import bitdecode
from orvalin.core.bitencode import bitencode
from orvalin.core.bitfloats import bitfloats
from orvalin.core.bitwholes import bitwholes

from helpers import PARALLEL_TEXT, error_message, raises_message

DECODERS = {"bitdecode": bitdecode, "bitfloats": bitfloats, "bitwholes": bitwholes}


def field(lens, lb, ub, codes=0, lbin=1, ubin=1, kinds=0, scales=0):
    """An 8 x Nvar FieldD; scalars are broadcast over the variables."""
    n = len(lens)
    rows = [lens, lb, ub, codes, scales, lbin, ubin, kinds]
    return np.array([np.broadcast_to(np.asarray(r, float), (n,)) for r in rows])


def bits(code, L):
    """The L binary digits of code, most significant first."""
    return [(code >> (L - 1 - k)) & 1 for k in range(L)]


def gray_bits(code, L):
    return bits(code ^ (code >> 1), L)


def code_of(genes, gray=False):
    """Code value of a segment: binary digits, or Gray digits read as running exclusive-or."""
    v = 0
    acc = 0
    for g in genes:
        acc ^= g
        v = 2 * v + (acc if gray else g)
    return v


def real_value(v, L, lb, ub, lbin=1, ubin=1):
    """(v + s) * w / (2^L - ubin - lbin + 1) + lb in double precision, in this order."""
    s = 1 if lbin == 0 else 0
    return float(v + s) * abs(ub - lb) / float(2 ** L - ubin - lbin + 1) + lb


def chrom_of(codes, L, gray=False):
    f = gray_bits if gray else bits
    return np.array([f(c, L) for c in codes])


# ---------------------------------------------------------------- decoding values

@pytest.mark.parametrize("name", ["bitdecode", "bitfloats"])
@pytest.mark.parametrize("lbin, ubin, expect_110, expect_000", [
    (1, 1, 6.0, 0.0),
    (0, 1, 6.125, 0.875),
    (1, 0, 5.25, 0.0),
    (0, 0, 49 / 9, 7 / 9),
])
def test_real_mapping_by_bound_flags(name, lbin, ubin, expect_110, expect_000):
    F = field([3], 0, 7, lbin=lbin, ubin=ubin, kinds=0)
    out = DECODERS[name](np.array([[1, 1, 0], [0, 0, 0]]), F)
    assert out.dtype == np.float64
    assert out[:, 0].tolist() == [expect_110, expect_000]


@pytest.mark.parametrize("genes, v", [([1, 1, 0], 4), ([1, 1, 1], 5), ([0, 1, 1], 2)])
@pytest.mark.parametrize("code_kind", [1, 2])
def test_gray_code_values(genes, v, code_kind):
    F = field([3], 0, 7, codes=code_kind)
    assert bitdecode(np.array([genes]), F)[0, 0] == v
    assert bitfloats(np.array([genes]), F)[0, 0] == v
    assert bitwholes(np.array([genes]), F)[0, 0] == v



@pytest.mark.parametrize("genes, codes, ub, integer, real, whole", [
    # binary: v = 4 g1 + 2 g2 + g3, whatever the genes
    ([1, 1, 5], 0, 7, 11, 11.0, 11),
    ([0, 0, -1], 0, 7, 0, -1.0, -1),        # integer: trunc(-1 + 0.5)
    ([-1, 0, 0], 0, 7, -3, -4.0, -4),       # integer: trunc(-4 + 0.5)
    ([-1, 0, 0], 0, 5, -2, -20 / 7, -2),    # v = -4: trunc(-20/7 + 0.5), -20/7 truncated
    ([1.9, 0, 0.5], 0, 7, 4, 4.0, 4),       # floats truncated toward zero: [1, 0, 0]
    ([0, 0, -0.7], 0, 7, 0, 0.0, 0),
    # Gray: digit k is g1 + ... + gk modulo 2 with the sum's sign
    ([1, 1, 5], 1, 7, 5, 5.0, 5),           # sums 1, 2, 7: digits 1, 0, 1
    ([0, 3, 0], 1, 7, 3, 3.0, 3),           # sums 0, 3, 3: digits 0, 1, 1
    ([-1, 0, 0], 1, 7, -6, -7.0, -7),       # sums -1, -1, -1: digits -1, -1, -1
])
def test_genes_other_than_0_and_1_are_read_as_they_are(genes, codes, ub, integer, real, whole):
    C = np.array([genes])
    assert bitdecode(C, field([3], 0, ub, codes=codes, kinds=1)).tolist() == [[integer]]
    assert bitdecode(C, field([3], 0, ub, codes=codes, kinds=0)).tolist() == [[real]]
    assert bitfloats(C, field([3], 0, ub, codes=codes)).tolist() == [[real]]
    assert bitwholes(C, field([3], 0, ub, codes=codes)).tolist() == [[whole]]

@pytest.mark.parametrize("name, kinds, expect, dtype", [
    ("bitdecode", 1, [0, 1, 3, 4, 6, 7, 9, 10], np.int32),
    ("bitdecode", 2, [0, 1, 3, 4, 6, 7, 9, 10], np.int32),
    ("bitdecode", -1, [0, 1, 3, 4, 6, 7, 9, 10], np.int32),
    ("bitwholes", 0, [0, 1, 2, 4, 5, 7, 8, 10], np.int32),
    ("bitwholes", 1, [0, 1, 2, 4, 5, 7, 8, 10], np.int32),
    ("bitfloats", 1, [k * 10 / 7 for k in range(8)], np.float64),
])
@pytest.mark.parametrize("lbin, ubin", [(1, 1), (0, 0)])
def test_integer_mappings(name, kinds, expect, dtype, lbin, ubin):
    expect = list(expect)
    if name == "bitfloats" and (lbin, ubin) == (0, 0):
        expect = [real_value(k, 3, 0, 10, 0, 0) for k in range(8)]
    F = field([3], 0, 10, lbin=lbin, ubin=ubin, kinds=kinds, scales=5)
    out = DECODERS[name](chrom_of(range(8), 3), F)
    assert out.dtype == dtype
    assert out[:, 0].tolist() == expect


def test_three_mappings_side_by_side():
    C = chrom_of(range(4), 2)
    assert bitfloats(C, field([2], 0, 2, kinds=1))[:, 0].tolist() == [0.0, 2 / 3, 4 / 3, 2.0]
    assert bitwholes(C, field([2], 0, 2, kinds=0))[:, 0].tolist() == [0, 0, 1, 2]
    assert bitdecode(C, field([2], 0, 2, kinds=1))[:, 0].tolist() == [0, 1, 1, 2]
    assert bitdecode(C, field([2], 0, 2, kinds=0))[:, 0].tolist() == [0.0, 2 / 3, 4 / 3, 2.0]


def test_one_real_kind_makes_the_whole_result_float():
    F = field([3, 2], [0, 5], [10, 8], kinds=[1, 0])
    C = np.array([bits(2, 3) + bits(3, 2)])
    out = bitdecode(C, F)
    assert out.dtype == np.float64
    assert out.tolist() == [[3.0, 8.0]]


def test_bitwholes_drops_fractions_of_the_bounds_and_ignores_flags():
    F = field([2], -0.5, 2.9, lbin=0, ubin=0)
    assert bitwholes(chrom_of(range(4), 2), F)[:, 0].tolist() == [0, 0, 1, 2]


@pytest.mark.parametrize("name", DECODERS)
def test_gray_decodes_like_binary_of_its_running_xor(name):
    rng = np.random.default_rng(3)
    lens = [5, 1, 7, 3]
    F = field(lens, [-3, 0, 1, 2], [4, 1, 100, 9], codes=1, kinds=[0, 1, 1, 0])
    G = rng.integers(0, 2, size=(40, sum(lens)))
    B = np.hstack([np.bitwise_xor.accumulate(seg, axis=1)
                   for seg in np.split(G, np.cumsum(lens)[:-1], axis=1)])
    Fb = F.copy()
    Fb[3] = 0
    np.testing.assert_array_equal(DECODERS[name](G, F), DECODERS[name](B, Fb))


@pytest.mark.parametrize("name", DECODERS)
def test_chrom_layouts_and_dtypes_decode_alike(name):
    rng = np.random.default_rng(5)
    F = field([4, 3], [0, -2], [9, 5], codes=[0, 1], kinds=[0, 1])
    C = rng.integers(0, 2, size=(6, 7)).astype(np.int32)
    ref = DECODERS[name](C, F)
    for variant in (C.astype(np.int64), np.asfortranarray(C), C.astype(float)):
        np.testing.assert_array_equal(DECODERS[name](variant, F), ref)
    # a strided view and a non-contiguous FieldD
    wide = np.repeat(C, 2, axis=1)[:, ::2]
    Fwide = np.repeat(F, 2, axis=1)[:, ::2]
    np.testing.assert_array_equal(DECODERS[name](wide, Fwide), ref)


def test_fractional_lengths_are_cut():
    F = field([2.9, 3.9], 0, [3, 7])
    out = bitdecode(np.array([bits(2, 2) + bits(5, 3)]), F)
    assert out.tolist() == [[2.0, 5.0]]


# ---------------------------------------------------------------- code length 31

def test_length_31_real_is_exact():
    ones, zeros = [1] * 31, [0] * 31
    C = np.array([zeros, ones])
    lo_open = bitfloats(C, field([31], 0, 1, lbin=0, ubin=1))[:, 0]
    assert lo_open.tolist() == [2.0 ** -31, 1.0]
    hi_open = bitfloats(C, field([31], 0, 1, lbin=1, ubin=0))[:, 0]
    assert hi_open.tolist() == [0.0, (2 ** 31 - 1) / 2 ** 31]
    both_open = bitdecode(C, field([31], 0, 1, lbin=0, ubin=0))[:, 0]
    assert both_open.tolist() == [1 / (2 ** 31 + 1), 2 ** 31 / (2 ** 31 + 1)]


def test_length_31_integers_are_exact():
    codes = [0, 1, 2 ** 30, 2 ** 31 - 2, 2 ** 31 - 1, 123456789]
    C = chrom_of(codes, 31)
    wide = field([31], 0, 2 ** 31 - 1, kinds=1)
    assert bitdecode(C, wide)[:, 0].tolist() == codes
    assert bitwholes(C, wide)[:, 0].tolist() == codes
    unit = field([31], 0, 1)
    assert bitwholes(C, unit)[:, 0].tolist() == [0, 0, 0, 0, 1, 0]


def test_bitwholes_is_exact_beyond_16_bit_widths():
    # width 2^15 + 1 needs 16 genes; (2^16 - 1) * w exceeds 32 bits
    lb, ub, L = -7, 2 ** 15 - 6, 16
    codes = [0, 1, 2 ** 15, 2 ** 16 - 2, 2 ** 16 - 1]
    out = bitwholes(chrom_of(codes, L), field([L], lb, ub))[:, 0].tolist()
    assert out == [lb + (v * (ub - lb)) // (2 ** L - 1) for v in codes]
    assert out[-1] == ub


# ---------------------------------------------------------------- degenerate inputs

# A variable of length 0 has v = 0: a real one decodes by (0 + s) * w / (2 - ubin - lbin) + lb;
# with both bounds included (denominator 0) and as an integer it gives lb. Here lb 3, ub 8.
ZERO_LENGTH = {(1, 1): 3.0, (0, 1): 8.0, (1, 0): 3.0, (0, 0): 5.5}


@pytest.mark.parametrize("name", DECODERS)
@pytest.mark.parametrize("lbin, ubin", sorted(ZERO_LENGTH))
@pytest.mark.parametrize("kind", [0, 1])
def test_zero_length_variable_decodes_with_code_0(name, lbin, ubin, kind):
    F = field([2, 0], [0, 3], [3, 8], lbin=lbin, ubin=ubin, kinds=kind)
    out = DECODERS[name](np.array([[1, 1], [0, 1]]), F)
    real = name == "bitfloats" or (name == "bitdecode" and kind == 0)
    expect = ZERO_LENGTH[lbin, ubin] if real else 3
    assert out[:, 1].tolist() == [expect, expect]


@pytest.mark.parametrize("name", ["bitdecode", "bitfloats"])
@pytest.mark.parametrize("lb, ub, lbin, ubin, expect", [
    (0, 5, 0, 1, 5.0),  # the excluded lower bound is not produced
    (2, 6, 0, 0, 4.0),
    (2, 6, 1, 0, 2.0),
    (2, 6, 1, 1, 2.0),  # denominator 0
])
def test_zero_length_real_variable_beside_others(name, lb, ub, lbin, ubin, expect):
    F = field([0, 3], [lb, 0], [ub, 7], lbin=[lbin, 1], ubin=[ubin, 1], kinds=0)
    out = DECODERS[name](np.array([[1, 0, 1], [0, 0, 0]]), F)
    assert out.tolist() == [[expect, 5.0], [expect, 0.0]]


# Negative code lengths whose sum is Lind: such a variable takes no genes and decodes as one of
# length 0; a segment that then runs past the row's end reads the missing genes as 0 (never the
# next row's genes).
NEGATIVE = [
    # lens, codes, lbin, ubin, lb, ub, Chrom, {decoder: rows}
    ([3, -1], 0, [1, 0], 1, 0, 7, [[1, 1], [1, 0]],
     {"bitfloats": [[6.0, 7.0], [4.0, 7.0]], "bitwholes": [[6, 0], [4, 0]]}),
    ([-1, 3], 1, 1, 1, 0, 7, [[1, 1], [1, 0]],
     {"bitfloats": [[0.0, 4.0], [0.0, 7.0]], "bitwholes": [[0, 4], [0, 7]]}),
    ([31, -29], [0, 1], 1, 1, 0, 2 ** 31 - 1, [[1, 1], [0, 1]],
     {"bitfloats": [[3.0 * 2 ** 29, 0.0], [2.0 ** 29, 0.0]],
      "bitwholes": [[3 * 2 ** 29, 0], [2 ** 29, 0]]}),
    ([3, -3], 0, 0, 0, 0, 8, np.zeros((2, 0)),
     {"bitfloats": [[8 / 9, 4.0], [8 / 9, 4.0]], "bitwholes": [[0, 0], [0, 0]]}),
]


@pytest.mark.parametrize("lens, codes, lbin, ubin, lb, ub, Chrom, expect", NEGATIVE)
@pytest.mark.parametrize("parallel", [False, True])
def test_negative_lengths_take_no_genes(lens, codes, lbin, ubin, lb, ub, Chrom, expect, parallel):
    F = field(lens, lb, ub, codes=codes, lbin=lbin, ubin=ubin, kinds=0)
    C = np.array(Chrom, np.int32)
    assert bitfloats(C, F, parallel).tolist() == expect["bitfloats"]
    assert bitdecode(C, F, parallel).tolist() == expect["bitfloats"]
    assert bitwholes(C, F, parallel).tolist() == expect["bitwholes"]
    Fint = F.copy()
    Fint[7] = 1
    assert bitdecode(C, Fint, parallel).tolist() == expect["bitwholes"]


@pytest.mark.parametrize("name", DECODERS)
def test_empty_shapes(name):
    F = field([3, 2], 0, [7, 3], kinds=1)
    out = DECODERS[name](np.zeros((0, 5), int), F)
    assert out.shape == (0, 2)
    none = DECODERS[name](np.zeros((4, 0), int), np.zeros((8, 0)))
    assert none.shape == (4, 0)
    assert none.dtype == (np.float64 if name == "bitfloats" else np.int32)


def test_32_bit_extents():
    raises_message(bitdecode, np.zeros((2 ** 31, 0), np.int32), np.zeros((8, 0)),
                   kind=OverflowError, message="value too large to convert to int")


# ---------------------------------------------------------------- decoder errors

def msgs(name):
    texts = {
        "parallel": PARALLEL_TEXT,
        "rows": "FieldD must have 8 rows. (FieldD必须有8行。)",
        "agree": "Data in FieldD must agree with chromosome length. "
                 "(区域描述器的第一行的数之和必须等于染色体长度。)",
        "length": "The elements of the first row of FieldD should not be bigger than 31. "
                  "(FieldD的第一行的元素不能超过31。)",
        "dims": "Chrom must be a matrix with 2 dimensions. "
                "(染色体矩阵Chrom必须是二维的Numpy ndarray类型矩阵。)",
    }
    return {key: error_message(name, text) for key, text in texts.items()}


GOOD = field([3, 2], 0, [7, 3])
DECODER_ERRORS = [
    # (Chrom, FieldD, Parallel, message key)
    (np.zeros((2, 5)), GOOD, 1, "parallel"),
    (np.zeros((2, 5)), GOOD, "yes", "parallel"),
    (np.zeros((2, 5)), GOOD[:7], 1, "parallel"),
    (np.zeros((2, 5)), GOOD[:7], False, "rows"),
    (np.zeros((2, 5)), np.vstack([GOOD, GOOD[:1]]), None, "rows"),
    (np.zeros((2, 5)), GOOD[:, :, None], None, "rows"),
    (np.zeros((2, 6)), GOOD, None, "agree"),
    (np.zeros((2, 6)), field([32, 2], 0, 1), None, "agree"),  # the sum comes first
    (np.zeros((2, 34)), field([32, 2], 0, 1), None, "length"),
    (np.zeros((2, 3)), field([3, -1], 0, 1), None, "agree"),
    (np.zeros((2, 32)), field([33, -1], 0, 1), None, "length"),
    (np.zeros((2, 5, 1)), GOOD, None, "dims"),
    (np.zeros((2, 5, 0)), GOOD, None, "dims"),
]


@pytest.mark.parametrize("name", DECODERS)
@pytest.mark.parametrize("Chrom, F, Parallel, key", DECODER_ERRORS)
def test_decoder_errors_in_check_order(name, Chrom, F, Parallel, key):
    raises_message(DECODERS[name], Chrom, F, Parallel, message=msgs(name)[key])


@pytest.mark.parametrize("name", DECODERS)
def test_decoder_host_errors(name):
    with pytest.raises(IndexError):
        DECODERS[name](np.zeros(5), GOOD)
    with pytest.raises(TypeError):
        DECODERS[name](np.zeros((2, 5)))
    with pytest.raises(AttributeError):
        DECODERS[name]([[0] * 5], GOOD)


# ---------------------------------------------------------------- parallel

@pytest.mark.parametrize("name", DECODERS)
def test_decoders_parallel_equals_serial(name):
    rng = np.random.default_rng(11)
    lens = [7, 31, 1, 12, 0, 5]
    F = field(lens, [-5, 0, 0, 1, 2, -1], [5, 1, 1, 4000, 3, 1], codes=[0, 1, 0, 1, 0, 1],
              lbin=[0, 1, 1, 0, 1, 0], ubin=[1, 0, 1, 0, 1, 1], kinds=[0, 1, 0, 1, 0, 1])
    C = rng.integers(0, 2, size=(1001, sum(lens)))
    serial = DECODERS[name](C, F)
    for flag in (True, None):
        np.testing.assert_array_equal(DECODERS[name](C, F, flag), serial)


def test_decoding_does_not_depend_on_thread_count(run_threads):
    code = (
        "import numpy as np, hashlib\n"
        "from orvalin.core.bitdecode import bitdecode\n"
        "from orvalin.core.bitwholes import bitwholes\n"
        "from orvalin.core.bitencode import bitencode\n"
        "rng = np.random.default_rng(2)\n"
        "F = np.array([[9, 17, 4], [-1, 0, 3], [1, 9000, 5], [1, 0, 1], [0]*3,"
        " [0, 1, 1], [1, 0, 1], [0, 1, 1]], float)\n"
        "C = rng.integers(0, 2, size=(777, 30))\n"
        "P = bitdecode(C, F, True)\n"
        "out = [P, bitwholes(C, F, True), bitencode(P, F, True)]\n"
        "print(hashlib.sha1(b''.join(a.tobytes() for a in out)).hexdigest())\n"
    )
    assert run_threads(code, 1) == run_threads(code, 4) == run_threads(code, 3)


# ---------------------------------------------------------------- encoding values

@pytest.mark.parametrize("F, x, expect", [
    (field([3], 0, 7), 3.5, [0, 1, 1]),
    (field([3], 0, 7), 7, [1, 1, 1]),
    (field([3], 0, 7), 0, [0, 0, 0]),
    (field([3], 0, 7, codes=1), 3.5, [0, 1, 0]),
    (field([3], 0, 7, codes=1), 7, [1, 0, 0]),
    (field([3], 0, 7, codes=1), 2, [0, 1, 1]),
    (field([3], 0, 7, codes=2), 4, [1, 1, 0]),
    (field([3], 0, 7, codes=1), 5, [1, 1, 1]),
    (field([3], 0, 5, kinds=1), 2, [0, 1, 1]),
    (field([3], 0, 5, kinds=2, lbin=0, ubin=0), 2, [0, 1, 1]),
    (field([3], 0, 5, kinds=1), 3, [1, 0, 0]),
    (field([3], 0, 5, kinds=1, lbin=0), 5, [1, 1, 1]),
    (field([3], 0, 8, lbin=0), 1, [0, 0, 0]),
    (field([3], 0, 8, lbin=0), 8, [1, 1, 1]),
    (field([3], 0, 8, lbin=0), 0.5, [0, 0, 0]),
    (field([3], 0, 9, lbin=0, ubin=0), 1, [0, 0, 0]),
    (field([3], 0, 9, lbin=0, ubin=0), 8, [1, 1, 1]),
    (field([31], 0, 2, lbin=0, ubin=0), 1, [0] + [1] * 30),
    (field([31], 0, 2, lbin=0, ubin=0, codes=1), 1, [0, 1] + [0] * 29),
])
def test_encoding_values(F, x, expect):
    out = bitencode(np.array([[x]]), F)
    assert out.dtype == np.int32
    assert out.tolist() == [expect]


def test_encoding_layout():
    F = field([2, 0, 3], [0, 5, 0], [3, 6, 7], codes=[0, 0, 1], scales=[9, 9, 9])
    out = bitencode(np.array([[2, 5.5, 2], [3, 6, 7]]), F)
    assert out.tolist() == [[1, 0, 0, 1, 1], [1, 1, 1, 0, 0]]


@pytest.mark.parametrize("x, expect", [
    (-3.0, [0, 0, 0]),
    (100.0, [1, 1, 1]),
    (np.nan, [0, 0, 0]),
    (np.inf, [1, 1, 1]),
    (-np.inf, [0, 0, 0]),
    (1e300, [1, 1, 1]),
])
@pytest.mark.parametrize("kind", [0, 1])
def test_encoding_clamps_codes_to_the_segment(x, expect, kind):
    assert bitencode(np.array([[x]]), field([3], 0, 7, kinds=kind)).tolist() == [expect]


def test_usage_text_tells_what_out_of_range_values_encode_to():
    # below the range: code 0, all 0s; above: the top code, all 1s in binary, 1 0 0 in Gray
    assert bitencode(np.array([[-1.0, -1.0, 9.0, 9.0]]), field([3] * 4, 0, 7, codes=[0, 1, 0, 1])
                     ).tolist() == [[0] * 6 + [1, 1, 1, 1, 0, 0]]
    doc = "".join(line.strip() for line in bitencode.__doc__.splitlines())
    assert "全0或全1" not in doc
    assert "低于范围的值(以及NaN)取码值0，即全0" in doc
    assert "高于范围的值取最大码值2^L-1，二进制编码时为全1，格雷编码时为1后面跟L-1个0" in doc


@pytest.mark.parametrize("x, expect", [(1.0, [0, 0]), (0.5, [0, 0]), (2.0, [1, 1])])
def test_encoding_zero_width(x, expect):
    # the width is 0: 0/0 gives code 0, a value above gives the largest code
    assert bitencode(np.array([[x]]), field([2], 1, 1)).tolist() == [expect]


def test_encoding_empty_shapes():
    out = bitencode(np.zeros((0, 2)), field([3, 2], 0, 7))
    assert out.shape == (0, 5) and out.dtype == np.int32
    out = bitencode(np.zeros((4, 0)), np.zeros((8, 0)))
    assert out.shape == (4, 0) and out.dtype == np.int32


def test_encoding_layouts_and_dtypes():
    rng = np.random.default_rng(8)
    F = field([4, 6], [0, -3], [15, 60], codes=[1, 0], kinds=[1, 1])
    P = rng.integers(0, 15, size=(9, 2)).astype(np.int32)
    ref = bitencode(P.astype(float), F)
    np.testing.assert_array_equal(bitencode(P, F), ref)
    np.testing.assert_array_equal(bitencode(np.asfortranarray(P), F), ref)
    np.testing.assert_array_equal(bitencode(np.repeat(P, 3, axis=0)[::3], F, True), ref)


ENC_ERRORS = [
    (np.zeros((2, 2)), GOOD, 1, "parallel"),
    (np.zeros((2, 3)), GOOD[:7], 0, "parallel"),
    (np.zeros((2, 3)), GOOD[:7], None, "rows"),
    (np.zeros((2, 3)), GOOD, None, "disagree"),
    (np.zeros((2, 2, 1)), GOOD, None, "dims"),
    (np.zeros((2, 2)), GOOD[:, :, None], None, "rows"),
    (np.zeros((2, 2)), field([32, 2], 0, 1), None, "length"),
    (np.zeros((2, 2)), field([3, -1], 0, 1), None, "length"),
]


@pytest.mark.parametrize("Phen, F, Parallel, key", ENC_ERRORS)
def test_encoding_errors_in_check_order(Phen, F, Parallel, key):
    expect = msgs("bitencode")
    expect["disagree"] = ("error in bitencode: FieldD and Phen disagree. "
                          "(译码矩阵FieldD的列数必须等于种群表现型矩阵Phen的列数。)")
    expect["dims"] = ("error in bitencode: Phen must be a matrix with 2 dimensions. "
                      "(种群表现型矩阵Phen必须是二维的Numpy ndarray类型矩阵。)")
    raises_message(bitencode, Phen, F, Parallel, message=expect[key])


def test_encoding_length_sum_beyond_32_bits():
    F = field([2 ** 31 - 1, 2 ** 31 - 1], 0, 1)
    raises_message(bitencode, np.zeros((1, 2)), F, kind=OverflowError,
                   message="value too large to convert to int")


# ---------------------------------------------------------------- round trips

def test_integer_round_trip_over_every_value():
    # lengths as the builder gives them: the smallest L with 2^L - 1 >= ub - lb
    lb = np.array([0, -5, 3, -1000, 0])
    ub = np.array([1, 5, 10, 40000, 2 ** 31 - 1])
    lens = [math.ceil(math.log2(u - l + 1)) for l, u in zip(lb, ub)]
    F = field(lens, lb, ub, codes=[0, 1, 0, 1, 1], kinds=1)
    rng = np.random.default_rng(4)
    P = np.column_stack([rng.integers(l, u, endpoint=True, size=500) for l, u in zip(lb, ub)])
    P[0], P[1] = lb, ub
    C = bitencode(P, F)
    np.testing.assert_array_equal(bitdecode(C, F), P)
    np.testing.assert_array_equal(bitencode(bitdecode(C, F), F), C)


@pytest.mark.parametrize("lbin, ubin", [(1, 1), (0, 1), (1, 0), (0, 0)])
def test_real_round_trip_gives_the_code_or_the_one_below(lbin, ubin):
    lens = [9, 31, 20]
    F = field(lens, [-2, 0, 1e-3], [3, 1, 7], lbin=lbin, ubin=ubin, codes=[1, 0, 1])
    rng = np.random.default_rng(6)
    C = rng.integers(0, 2, size=(300, sum(lens)))
    again = bitencode(bitdecode(C, F), F)
    starts = np.cumsum([0] + lens)
    for j, gray in enumerate([True, False, True]):
        seg = slice(starts[j], starts[j + 1])
        for row, back in zip(C[:, seg], again[:, seg]):
            before, after = code_of(row, gray), code_of(back, gray)
            assert after in (before, max(before - 1, 0))


def test_real_codes_round_trip_exactly_on_exact_grids():
    # w / denominator is a power of two: every decoded point is exact
    F = field([10], -4, 4, lbin=0, ubin=1)
    C = chrom_of(range(2 ** 10), 10)
    P = bitfloats(C, F)
    assert P[:, 0].tolist() == [float(Fraction(8 * (v + 1), 2 ** 10) - 4) for v in range(1024)]
    np.testing.assert_array_equal(bitencode(P, F), C)

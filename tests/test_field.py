import numpy as np
import pytest

from orvalin.core import spawnfield as sf

from helpers import raises_message

spawnfield = sf.spawnfield

MSG = {
    "varTypes": "error in spawnfield: VarTypes must be a Numpy vector or a list. "
    "(varTypes必须为Numpy ndarray类型的一维数组或者是1D的list列表。)",
    "ranges": "error in spawnfield: VarTypes and ranges disagree. (决策变量的个数和范围矩阵ranges的列数不相等。)",
    "borders": "error in spawnfield: VarTypes and borders disagree. (决策变量的个数和边界矩阵borders的列数不相等。)",
    "ri_list": "error in spawnfield: precisions must be a list. (输入参数precisions必须是list类型。)",
    "ri_negative": "error in spawnfield: The elements of precisions must not be smaller than 0. "
    "(输入参数precisions的元素必须不小于0。)",
    "bg_bounds": "error in spawnfield: The upper bound must be bigger than the lower bound when using "
    "binary/gray code. (当使用二进制/格雷编码时，决策变量范围的上界必须大于下界。)",
    "bg_type": "error in spawnfield: precisions must be a Numpy vector or a list. "
    "(precisions必须为Numpy ndarray类型的一维数组或者是1D的list列表。)",
    "bg_negative": "error in spawnfield: The elements of precisions must not be smaller than 0 when "
    "using binary/gray-code. (当使用二进制/格雷码编码时，决策变量的精度矩阵precisions的元素必须不小于0。)",
    "bg_length": "error in spawnfield: The length of the code should not be bigger than 31. "
    "(当使用二进制/格雷码编码时，变量对应的二进制/格雷码长度不能超过31。)",
    "ri_bounds": "error in spawnfield: The upper bound must be or bigger than the lower bound when "
    "using real code or permutation code. (当使用实值编码或排列编码时，决策变量范围的上界必须不小于下界。)",
    "encoding": "error in spawnfield: Encoding error. (Encoding必须为BG,RI或P。)",
}


def A(x):
    return np.array(x, dtype=float)


def fails(msg, *args):
    raises_message(spawnfield, *args, message=MSG[msg])


@pytest.mark.parametrize(
    "args, expected",
    [
        # one real variable on [0, 1] (precision 4) and one integer on [0, 7]
        (("BG", [0, 1], A([[0, 0], [1, 7]])),
         [[14, 3], [0, 0], [1, 7], [0, 0], [0, 0], [1, 1], [1, 1], [0, 1]]),
        (("RI", [0, 1], A([[0, 0], [1, 7]])), [[0, 0], [1, 7], [0, 1]]),
        (("RI", [0, 1], A([[0, 0], [1, 7]]), A([[1, 1], [0, 1]]), [1, 4]),
         [[0, 0], [0.9, 7], [0, 1]]),
        (("P", [0, 0], A([[0.5, 0.5], [9, 9]])), [[1, 1], [9, 9], [1, 1]]),
        # codes and scales copied unchecked
        (("BG", np.array([1]), A([[0], [3]]), None, None, [1], [7]),
         [[2], [0], [3], [1], [7], [1], [1], [1]]),
    ],
)
def test_worked_matrices(args, expected):
    out = spawnfield(*args)
    assert out.dtype == np.float64 and out.flags.c_contiguous
    np.testing.assert_array_equal(out, A(expected))


@pytest.mark.parametrize(
    "kinds, ranges, borders, lb, ub",
    [
        ([0, 1, 1], [[1.1, 2, 3.1], [3, 4, 5]], [[1, 0, 1], [1, 1, 1]], [1.1, 3, 4], [3, 4, 5]),
        ([1], [[1], [3]], [[0], [0]], [2], [2]),
        ([1], [[1.5], [3.5]], [[1], [1]], [2], [3]),
        ([1], [[1.5], [3.5]], [[0], [0]], [2], [3]),
        ([1], [[-2.5], [-0.5]], [[1], [1]], [-2], [-1]),
        ([2], [[1.5], [3.5]], [[0], [0]], [1.5], [3.5]),  # neither group: untouched
    ],
)
def test_integer_bounds_round_inward(kinds, ranges, borders, lb, ub):
    out = spawnfield("RI", kinds, A(ranges), A(borders))
    np.testing.assert_array_equal(out[0], lb)
    np.testing.assert_array_equal(out[1], ub)


def test_integer_flags_become_included_and_zero_is_positive():
    out = spawnfield("BG", [1, 0], A([[-0.5, 0], [3, 1]]), A([[0, 0], [0, 1]]))
    np.testing.assert_array_equal(out[5:7], [[1, 0], [1, 1]])
    assert out[1, 0] == 0 and not np.signbit(out[1, 0])


@pytest.mark.parametrize(
    "kinds, ranges, borders, precisions, lb, ub",
    [
        ([0], [[1], [3]], [[1], [0]], None, [1], [3 - 1 / 10**4]),
        ([0], [[1], [3]], [[0], [0]], [0], [2], [2]),
        ([0], [[2], [4]], [[0], [1]], [1], [2 + 1 / 10], [4]),
        ([1, 0], [[0, 0], [5, 1]], [[1, 1], [1, 0]], [5, 2], [0, 0], [5, 1 - 1 / 10**2]),
        ([0], [[0], [1]], [[0], [1]], [2.5], [1 / 10**2.5], [1]),
    ],
)
def test_ri_moves_open_real_bounds(kinds, ranges, borders, precisions, lb, ub):
    out = spawnfield("RI", kinds, A(ranges), A(borders), precisions)
    np.testing.assert_array_equal(out[0], A(lb))
    np.testing.assert_array_equal(out[1], A(ub))


@pytest.mark.parametrize(
    "kind, lo, hi, precision, length",
    [
        (0, 0, 1, 4, 14),
        (0, 0, 10, 4, 17),
        (0, 0, 100000, 4, 30),
        (0, 0, 1, 2.5, 9),
        (0, 0, 1e-17, 0, 0),
        (1, 0, 1023, 4, 10),
        (1, 0, 1024, 4, 11),
        (1, 0, 2**31 - 1, 4, 31),
    ],
)
def test_code_lengths(kind, lo, hi, precision, length):
    out = spawnfield("BG", [kind], A([[lo], [hi]]), None, [precision])
    assert out[0, 0] == length


@pytest.mark.parametrize(
    "msg, args",
    [
        ("varTypes", ("RI", (0, 1), A([[0, 0], [1, 1]]))),
        ("varTypes", ("RI", np.array([[0, 1]]), A([[0, 0], [1, 1]]))),
        ("varTypes", ("RI", None, A([[0, 0], [1, 1]]))),
        ("ranges", ("bg", [0, 1], A([[0, 0, 0], [1, 1, 1]]))),
        ("borders", ("RI", [0, 1], A([[0, 0], [1, 1]]), A([[1], [1]]))),
        ("ri_list", ("RI", [0], A([[0], [1]]), None, np.array([4]))),
        ("ri_negative", ("RI", [0], A([[0], [1]]), None, [-1])),
        ("bg_type", ("BG", [0], A([[0], [1]]), None, (4,))),
        ("bg_type", ("BG", [0], A([[0], [1]]), None, np.array([[4]]))),
        ("bg_negative", ("BG", [0, 1], A([[0, 0], [1, 3]]), None, [4, -1])),
        ("bg_length", ("BG", [0], A([[0], [1000000]]))),
        ("bg_length", ("BG", [1], A([[0], [2**31]]))),
        ("encoding", ("bg", [0, 1], A([[0, 0], [1, 1]]))),
        ("encoding", ("R", [], np.zeros((2, 0)))),
        # kinds or rows whose element count is not NVAR are not read past their end
        ("varTypes", ("RI", [[], []], A([[0, 0], [1, 1]]))),
        ("ranges", ("RI", [0, 1], np.zeros((2, 2, 0)))),
        ("borders", ("BG", [0, 1], A([[0, 0], [1, 1]]), np.ones((2, 2, 0)))),
    ],
)
def test_errors(msg, args):
    fails(msg, *args)


def test_bg_accepts_numpy_precisions_that_ri_rejects():
    out = spawnfield("BG", [0], A([[0], [1]]), None, np.array([4]))
    assert out[0, 0] == 14


@pytest.mark.parametrize(
    "args, msg, lb, ub",
    [
        (("BG", [0, 0], A([[1, 2], [3, 2]])), "bg_bounds", "array([1., 2.])", "array([3., 2.])"),
        (("RI", [0], A([[1], [1.00001]]), A([[0], [0]])), "ri_bounds",
         "array([1.0001])", "array([0.99991])"),
        (("P", [0, 0], A([[3, 3], [1, 1]])), "ri_bounds", "array([3., 3.])", "array([1., 1.])"),
    ],
)
def test_bound_order_prints_both_lines(capsys, args, msg, lb, ub):
    fails(msg, *args)
    out = capsys.readouterr().out
    assert out == f"('The lower bound is:', {lb})\n('The upper bound is:', {ub})\n"


def test_equal_bounds_allowed_for_real_and_permutation():
    for enc in ("RI", "P"):
        out = spawnfield(enc, [1], A([[2], [2]]))
        np.testing.assert_array_equal(out[:2, 0], [2, 2])


@pytest.mark.parametrize("enc, msg", [("BG", "bg_bounds"), ("RI", "ri_bounds"), ("P", "ri_bounds")])
@pytest.mark.parametrize("bound", [np.inf, -np.inf, np.nan])
def test_non_finite_integer_bounds_rejected(capsys, enc, msg, bound):
    ranges = A([[0, 0], [5, 5]])
    ranges[0, 1] = bound if bound != np.inf else 0
    ranges[1, 1] = bound if bound == np.inf else 5
    fails(msg, enc, [0, 1], ranges)
    assert "The lower bound is:" in capsys.readouterr().out


def test_real_nan_bound_passes_order_checks():
    out = spawnfield("RI", [0], A([[np.nan], [1]]))
    assert np.isnan(out[0, 0])


@pytest.mark.parametrize("enc, rows", [("BG", 8), ("RI", 3), ("P", 3)])
def test_no_variables(enc, rows):
    assert spawnfield(enc, [], np.zeros((2, 0))).shape == (rows, 0)


def test_list_and_array_kinds_agree_and_arguments_untouched():
    ranges = A([[1.1, 2, 3.1], [3, 4, 5]])
    borders = np.array([[1, 0, 1], [1, 1, 0]])
    kinds = np.array([0, 1, 1])
    before = ranges.copy(), borders.copy(), kinds.copy()
    a = spawnfield("RI", kinds, ranges, borders)
    b = spawnfield("RI", [0, 1, 1], ranges, borders)
    np.testing.assert_array_equal(a, b)
    for x, y in zip(before, (ranges, borders, kinds)):
        np.testing.assert_array_equal(x, y)


def test_keywords_and_host_argument_errors():
    out = spawnfield(Encoding="RI", varTypes=[0], ranges=A([[0], [1]]), precisions=[4])
    np.testing.assert_array_equal(out, A([[0], [1], [0]]))
    with pytest.raises(TypeError, match="spawnfield"):
        spawnfield("RI", [0])
    with pytest.raises(TypeError, match="spawnfield"):
        spawnfield("RI", [0], A([[0], [1]]), bogus=1)
    with pytest.raises(AttributeError):
        spawnfield("RI", [0], [[0], [1]])  # ranges needs a shape


def test_usage_text():
    doc = spawnfield.__doc__
    assert doc.startswith("spawnfield : function - 译码矩阵生成函数。")
    assert doc.rstrip("\n").endswith("Core version: 2.7")
    # call forms: four or five arguments for "RI" and "P", five to seven for "BG"
    forms = {}
    for line in doc.splitlines():
        if "= spawnfield(" in line:
            result, call = line.strip().split(" = ")
            forms.setdefault(result, []).append(call.count(",") + 1)
    assert forms == {"FieldDR": [4, 5], "FieldD": [5, 6, 7]}


def test_usage_text_says_which_precisions_each_encoding_accepts():
    doc = spawnfield.__doc__
    lines = doc.splitlines()
    start = next(i for i, line in enumerate(lines) if line.strip().startswith("precisions :"))
    end = lines.index("", start)
    paragraph = "".join(line.strip() for line in lines[start:end])
    assert not paragraph.startswith("precisions : list 或 array")
    assert "Encoding为'RI'时只接受list(传入Numpy ndarray会报错)" in paragraph
    assert "为'BG'时可以是list或一维的Numpy ndarray，为'P'时不使用该参数" in paragraph
    # as the text says: an array is refused for "RI", taken for "BG", not looked at for "P"
    fails("ri_list", "RI", [0], A([[0], [1]]), None, np.array([4]))
    assert spawnfield("BG", [0], A([[0], [1]]), None, np.array([4]))[0, 0] == 14
    assert spawnfield("P", [0], A([[0], [1]]), None, np.array([[4]])).shape == (3, 1)

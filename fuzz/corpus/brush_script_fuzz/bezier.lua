function main(x, y, p)
  bs_bezier_begin(x, y)
  bs_bezier_l(x + 5, y)
  bs_bezier_l(x + 5, y + 5)
  bs_bezier_region(x, y, 4)
  bs_polygon_rotate(0.5)
  bs_polygon_mul(1.5)
  bs_polygon_move(1, 2)
  bs_fill(0, 0, 0, 128)
  return 1
end

function main(x, y, p)
  local s = string.rep('ab', 2^21)
  bs_polygon(0, 0) bs_polygon(64, 0) bs_polygon(32, 64)
  while true do
    bs_ellipse(x, y, 60, 61, 0, 0, 0, 0, 255)
    bs_polygon_rotate(0.1)
    bs_polygon_region()
    local t = s:reverse()
  end
end

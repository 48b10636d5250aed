-- Host-side lists grown to their limits and past them, caught and not,
-- beside tables and strings growing toward the memory cap.
function main(x, y, p)
  pcall(function() for i = 1, 200000 do bs_polygon(x + i % 7, y + i % 5) end end)
  bs_polygon_clear()
  bs_bezier_begin(x, y)
  pcall(function() for i = 1, 200000 do bs_bezier_l(x + i % 9, y) end end)
  bs_bezier_clear()
  local t, s = {}, "ab"
  pcall(function() for i = 1, 1e7 do t[i] = s s = s .. "c" end end)
  local r, g, b = bs_fore()
  bs_fill(r, g, b, 255)
  return 1
end
